// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The values of an aligner's options on a command line, read as
// logtable-align and examples/align take them: a number, and a list of
// columns counted from 1 that becomes AlignerSettings::right_columns.
//
//   std::size_t n;
//   ParseNumber("12", 1 << 20, n);  // true, n == 12
//   ParseNumber("1x", 1 << 20, n);  // false
//   std::uint64_t columns;
//   ParseColumns("1,3", columns);   // true, columns == 0b101
//   ParseColumns("0", columns);     // false: columns count from 1

#ifndef LOGTABLE_TOOLS_ALIGN_ARGUMENTS_HPP_
#define LOGTABLE_TOOLS_ALIGN_ARGUMENTS_HPP_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace logtable::align {

// The number that text is, at most limit; false for anything else.
inline bool ParseNumber(std::string_view text, std::size_t limit,
                        std::size_t& n) {
  n = 0;
  if (text.empty()) return false;
  for (const char c : text) {
    const auto digit = static_cast<std::size_t>(c - '0');
    if (c < '0' || c > '9' || n > (limit - digit) / 10) return false;
    n = n * 10 + digit;
  }
  return true;
}

// The columns of a list such as "1,3", each 1 to 64, as AlignerSettings
// takes them.
inline bool ParseColumns(std::string_view list, std::uint64_t& columns) {
  columns = 0;
  while (true) {
    const std::size_t comma = list.find(',');
    std::size_t n = 0;
    if (!ParseNumber(list.substr(0, comma), 64, n) || n == 0) return false;
    columns |= std::uint64_t{1} << (n - 1);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace logtable::align

#endif  // LOGTABLE_TOOLS_ALIGN_ARGUMENTS_HPP_
