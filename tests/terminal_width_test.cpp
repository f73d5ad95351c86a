// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Terminal widths of text: wide, combining and zero-width characters, the
// emoji presentation sequences, and broken UTF-8.

#include "utils/text/terminal_width.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace logtable::text {
namespace {

using namespace std::literals;

TEST(TerminalWidthTest, ColumnsOfText) {
  const struct {
    std::string_view text;
    std::size_t columns;
  } cases[] = {
      {""sv, 0},
      {"Log Type"sv, 8},
      {"\u4E2D\u6587"sv, 4},                  // 中文
      {"e\u0301"sv, 1},                       // e and a combining acute
      {"\u2764\uFE0F"sv, 2},                  // ❤️: the selector makes it 2
      {"\u2764"sv, 1},                        // ❤ alone
      {"a\uFE0F"sv, 1},                       // no emoji of a
      {"\u4E2D\uFE0F"sv, 2},                  // wide already
      {"\uFE0F"sv, 0},                        // a selector alone
      {"\u2764\u0301\uFE0F"sv, 1},            // the selector follows the mark
      {"\U0001F600"sv, 2},                    // 😀, wide
      {"\U0001F468\u200D\U0001F469"sv, 4},    // 👨‍👩: two people, a ZWJ
      {"a\u200Bb"sv, 2},                      // a zero width space
      {"\x1B[31m"sv, 4},                      // ESC a control, then [31m
      {"\xFF\xE4\xB8"sv, 3},                  // broken bytes, 1 each
      {"\u2764\xFF\uFE0F"sv, 2},              // a broken byte between
      {"\xE4\xB8\xAD\xFF\xEF\xB8\x8F"sv, 3},  // 中, broken, a selector
      {"\u1100\u1161\u11A8"sv, 2},            // 각 in conjoining jamo
      {"\uFF21"sv, 2},                        // Ａ, fullwidth
      {"\u2764\uFE0F\uFE0F"sv, 2},            // a second selector: none
      {"#\uFE0F"sv, 2},                       // the first emoji base
      {"\"\uFE0F"sv, 1},                      // the code point before it
      {"\U0001F6F3\uFE0F"sv, 2},              // the last emoji base
      {"\uA000"sv, 2},                        // a Yi syllable, led by EA
      {"\uA500"sv, 1},                        // Vai, led by EA too
      {"\xE4\x41\x80"sv, 3},                  // a lead, A, a stray byte
      {"\xE4\xB8\x41"sv, 3},                  // a lead cut off by A
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalColumns(c.text), c.columns) << c.text;
  }
  EXPECT_EQ(TerminalWidth(0x110000), 1U);
  EXPECT_EQ(TerminalWidth(0x115F), 2U);  // the choseong filler, wide
}

}  // namespace
}  // namespace logtable::text
