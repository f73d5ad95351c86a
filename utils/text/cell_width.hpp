// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The width of a column cell under the aligner's options, byte by byte:
// for the cells whose width the scanner's masks cannot tell (line_scan.hpp).
// With escapes, CSI and OSC sequences (escape_sequences.hpp) take none, and
// the text between two of them is measured on its own; for a terminal, the
// width is in the columns a terminal shows the text in (terminal_width.hpp),
// else in code points.
//
//   WidthOutsideEscapes("\x1B]8;;u\x1B\\ab", false)  // 2: the OSC takes none
//   TerminalCellWidth("\u4E2D\u6587")                // 4: two wide ideographs
//
// Internal to the aligner.

#ifndef LOGTABLE_UTILS_TEXT_CELL_WIDTH_HPP_
#define LOGTABLE_UTILS_TEXT_CELL_WIDTH_HPP_

#include <cstddef>
#include <string_view>

namespace logtable::text {

// The columns a terminal shows cell in, which has no escape sequence.
std::size_t TerminalCellWidth(std::string_view cell);

// The width of cell, its escape sequences taking none: in terminal columns,
// or else in code points.
std::size_t WidthOutsideEscapes(std::string_view cell, bool terminal);

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_CELL_WIDTH_HPP_
