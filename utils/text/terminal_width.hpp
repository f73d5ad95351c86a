// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// How many columns a terminal shows text in, where the aligner counts code
// points: East Asian Wide and Fullwidth characters take 2; controls,
// marks that do not space (Mn, Me), default ignorable code points (ZWJ,
// ZWSP, variation selectors, ...) and the vowels and final consonants of
// conjoining Hangul take 0; an emoji presentation sequence (a character
// and VARIATION SELECTOR-16) takes 2; every other code point, and each
// byte that is not part of well-formed UTF-8, takes 1. The table is
// Unicode 15.0's (scripts/make_terminal_width_table.py makes it).
//
//   TerminalWidth(U+4E2D)               // 2: 中, East Asian Wide
//   TerminalWidth(U+0301)               // 0: a combining acute accent
//   TerminalColumns("e\u0301")          // 1: é as e and its accent
//   TerminalColumns("\u2764\uFE0F")     // 2: ❤️, an emoji presentation
//   TerminalColumns("\xFF" "ab")        // 3: the broken byte takes 1
//
// Nothing here fails or allocates.

#ifndef LOGTABLE_UTILS_TEXT_TERMINAL_WIDTH_HPP_
#define LOGTABLE_UTILS_TEXT_TERMINAL_WIDTH_HPP_

#include <cstddef>
#include <string_view>

#include "../config.hpp"

namespace logtable::text {

// The columns of one code point: 0, 1 or 2; 1 for one past U+10FFFF.
LOGTABLE_API unsigned TerminalWidth(char32_t code_point);

// The columns of text, a code point at a time, with the emoji
// presentation sequences above.
LOGTABLE_API std::size_t TerminalColumns(std::string_view text);

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_TERMINAL_WIDTH_HPP_
