// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The columns a terminal gives each code point, as a two-staged table made
// by scripts/make_terminal_width_table.py (terminal_width_table.cpp, which
// says from which Unicode version). Internal to the library: its users ask
// terminal_width.hpp.
//
// For each block of 256 code points, kBlockOf holds the index of its
// widths in kBlocks, 2 bits each, the first code point of the block in
// the low bits of the first byte. kEmojiBases, in order, are the code
// points of 1 column that VARIATION SELECTOR-16 makes an emoji of 2.

#ifndef LOGTABLE_UTILS_TEXT_TERMINAL_WIDTH_TABLE_HPP_
#define LOGTABLE_UTILS_TEXT_TERMINAL_WIDTH_TABLE_HPP_

#include <cstddef>
#include <cstdint>

namespace logtable::text::terminal_width_table {

extern const std::uint8_t kBlockOf[0x110000 / 256];
extern const std::uint8_t kBlocks[][64];
extern const char32_t kEmojiBases[];
extern const std::size_t kEmojiBaseCount;

// The columns of code point cp, at most U+10FFFF: 0, 1 or 2.
inline unsigned WidthOf(char32_t cp) {
  const std::uint8_t* widths = kBlocks[kBlockOf[cp >> 8]];
  return (widths[(cp & 0xFF) >> 2] >> ((cp & 3) * 2)) & 3U;
}

}  // namespace logtable::text::terminal_width_table

#endif  // LOGTABLE_UTILS_TEXT_TERMINAL_WIDTH_TABLE_HPP_
