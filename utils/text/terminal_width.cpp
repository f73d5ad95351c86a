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
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  std::size_t columns = 0;
  char32_t before = kInvalid;  // the code point before, if any
  while (p < end) {
    char32_t cp = *p;
    std::size_t length = 1;
    if (cp >= 0x80) {
#if LOGTABLE_FAST_PATHS >= 2
      // The three-byte sequences of most CJK text are read here, the rest
      // by Decode(), its plain twin. Measured by bench/options.sh (cjk,
      // terminal), built with and without it.
      const bool cjk = cp >= 0xE1 && cp <= 0xEC && end - p >= 3 &&
                       (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80;
#else
      const bool cjk = false;
#endif
      if (cjk) {
        cp = ((cp & 0x0FU) << 12) | ((p[1] & 0x3FU) << 6) | (p[2] & 0x3FU);
        length = 3;
      } else {
        const Decoded d =
            Decode(std::string_view(reinterpret_cast<const char*>(p),
                                    static_cast<std::size_t>(end - p)));
        cp = d.code_point;
        length = d.length;
      }
    }
    p += length;
    if (cp == kInvalid) {  // a broken byte
      ++columns;
    } else if (cp == kEmojiSelector) {
      // It takes none, and makes a character of 1 column before it 2 wide
      // (each one it can make an emoji of is of 1 column).
      columns += TakesEmojiPresentation(before) ? 1 : 0;
    } else {
      columns += terminal_width_table::WidthOf(cp);
    }
    before = cp;
  }
  return columns;
}

}  // namespace logtable::text
