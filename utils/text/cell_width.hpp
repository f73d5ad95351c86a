// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The columns a terminal shows a column cell in, byte by byte: for the
// cells whose width the scanner's masks cannot tell (line_scan.hpp), with
// no escape sequence in them (the scanner measures the text between two
// on its own). Inline, so that the scanner needs no symbol of the library
// but TerminalColumns() (terminal_width.hpp), its plain twin.
//
//   TerminalCellWidth("\u4E2D\u6587")  // 4: two wide ideographs
//   TerminalCellWidth("e\u0301")       // 1: e and a combining accent
//
// Internal to the aligner.

#ifndef LOGTABLE_UTILS_TEXT_CELL_WIDTH_HPP_
#define LOGTABLE_UTILS_TEXT_CELL_WIDTH_HPP_

#include <cstddef>
#include <string_view>

#include "../config.hpp"
#include "terminal_width.hpp"

namespace logtable::text {

// Whether text is all ideographs of U+4000-9FFF but U+4DC0-4DFF, each 2
// columns wide: a lead from E4 to E9 and two continuation bytes for each,
// and no E4 B7, the Yijing hexagrams, of 1.
inline bool AllWideIdeographs(std::string_view text) {
  if (text.empty() || text.size() % 3 != 0) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const unsigned lead = p[i];
    const unsigned second = p[i + 1];
    // Both continuation bytes, 10xxxxxx, at once.
    const unsigned tails = (second ^ 0x80U) | (p[i + 2] ^ 0x80U);
    if (lead - 0xE4U > 5U || tails > 0x3FU ||
        (lead == 0xE4U && second == 0xB7U)) {
      return false;
    }
  }
  return true;
}

inline std::size_t TerminalCellWidth(std::string_view cell) {
#if LOGTABLE_FAST_PATHS >= 2
  // Ideographs alone, as in most CJK cells, told by their lead bytes
  // (bench/options.sh, cjk terminal, built with and without it).
  if (AllWideIdeographs(cell)) return 2 * (cell.size() / 3);
#endif
  return TerminalColumns(cell);
}

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_CELL_WIDTH_HPP_
