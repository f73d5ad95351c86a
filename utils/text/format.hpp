// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Formatted writing: "%s" in a format stands for the next text argument,
// put in verbatim: no quoting, escaping, width or truncation. "%%" stands
// for one "%". Every other byte of the format, a "%" before anything else
// included, is copied as it is, and so is a "%s" with no argument left.
// Arguments are never interpreted, so "%" inside one is plain text.
//
// The formatted text goes to the writer as the pieces of the format and the
// arguments gathered, so an argument is never copied here. That is one
// write when there are at most 16 pieces (a format without "%" is one, and
// each "%s" adds at most two, each "%%" one); more go out 16 at a time, in
// one gathered write after another, so that the memory formatting takes
// does not grow with the format:
//
//   const std::string_view args[] = {"Hello World"};
//   (void)Fprintf(out, "INFO\t%s\n", args);  // out takes "INFO\tHello World\n"

#ifndef LOGTABLE_UTILS_TEXT_FORMAT_HPP_
#define LOGTABLE_UTILS_TEXT_FORMAT_HPP_

#include <span>
#include <string_view>
#include <system_error>

#include "../config.hpp"
#include "../io/writer.hpp"

namespace logtable::text {

// Returns what io::WriteExactly() returns for the first of those writes
// that fails, or success; the writes after a failure are not made.
[[nodiscard]] LOGTABLE_API std::error_code Fprintf(
    io::Writer& w, std::string_view format,
    std::span<const std::string_view> args = {});

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_FORMAT_HPP_
