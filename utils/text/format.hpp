// Formatted writing: "%s" in a format stands for the next text argument,
// put in verbatim: no quoting, escaping, width or truncation. "%%" stands
// for one "%". Every other byte of the format, a "%" before anything else
// included, is copied as it is, and so is a "%s" with no argument left.
// Arguments are never interpreted, so "%" inside one is plain text.
//
// The whole formatted text goes to the writer in one Write().

#ifndef LOGTABLE_UTILS_TEXT_FORMAT_HPP_
#define LOGTABLE_UTILS_TEXT_FORMAT_HPP_

#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "utils/io/writer.hpp"

namespace utils::text {

std::string Sprintf(std::string_view format,
                    std::span<const std::string_view> args = {});

// Writes Sprintf(format, args) with io::WriteExactly().
std::error_code Fprintf(io::Writer& w, std::string_view format,
                        std::span<const std::string_view> args = {});

}  // namespace utils::text

#endif  // LOGTABLE_UTILS_TEXT_FORMAT_HPP_
