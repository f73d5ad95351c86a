// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/terminal_width.hpp"

#include <algorithm>

#include "utils/text/terminal_width_table.hpp"
#include "utils/text/utf8.hpp"

namespace logtable::text {
namespace {

constexpr char32_t kEmojiSelector = 0xFE0F;  // VARIATION SELECTOR-16

bool TakesEmojiPresentation(char32_t code_point) {
  const char32_t* bases = terminal_width_table::kEmojiBases;
  const char32_t* end = bases + terminal_width_table::kEmojiBaseCount;
  return std::binary_search(bases, end, code_point);
}

}  // namespace

unsigned TerminalWidth(char32_t code_point) {
  if (code_point > 0x10FFFF) return 1;
  return terminal_width_table::WidthOf(code_point);
}

std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  char32_t before = kInvalid;  // the code point before, if any
  while (!text.empty()) {
    const Decoded d = Decode(text);
    text.remove_prefix(d.length);
    if (d.code_point == kInvalid) {
      ++columns;
      before = kInvalid;
      continue;
    }
    // The selector takes none, and makes a character of 1 column before it
    // 2 wide (each one it can make an emoji of is of 1 column).
    if (d.code_point == kEmojiSelector && TakesEmojiPresentation(before)) {
      ++columns;
    }
    columns += terminal_width_table::WidthOf(d.code_point);
    before = d.code_point;
  }
  return columns;
}

}  // namespace logtable::text
