// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The control sequences that take no room: where each ends, finished,
// broken off by a byte that has no place in it, or cut off by the text's
// end.

#include "utils/text/escape_sequences.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace logtable::text {
namespace {

using namespace std::literals;

TEST(EscapeSequencesTest, LengthOfEach) {
  const struct {
    std::string_view text;
    std::size_t length;
  } cases[] = {
      {"\x1B[31mred"sv, 5},         // a colour
      {"\x1B[1;38;5;208mX"sv, 13},  // bold, a colour of 256
      {"\x1B[m"sv, 3},              // reset, no parameter
      {"\x1B[?25l"sv, 6},           // a private parameter
      {"\x1B[ q"sv, 4},             // an intermediate byte
      {"\x1B[~"sv, 3},              // the last final byte
      {"\x1B[@"sv, 3},              // the first
      {"\x1B[3"sv, 3},              // unfinished: to the end
      {"\x1B["sv, 2},
      {"\x1B[31\xE4\xB8\xAD"sv, 4},  // broken off before 中
      {"\x1B[ 1m"sv, 3},             // a parameter after an intermediate
      {"\x1B]8;;http://x.org\x1B\\link"sv, 19},  // a hyperlink, ST
      {"\x1B]0;title\a"sv, 10},                  // BEL
      {"\x1B]0;\xE4\xB8\xAD\a!"sv, 8},           // UTF-8 inside
      {"\x1B]0;title"sv, 9},                     // unfinished
      {"\x1B]0;\x1B"sv, 5},                      // an ESC at the end
      {"\x1B]\x1B[\a"sv, 5},                     // ESC but no ST: goes on
      {"\x1B]0;\x1B\x1B\\x"sv, 7},               // the ST after an ESC
      {"\x1B]0;\a\x1B\\"sv, 5},                  // the BEL before an ST
      {"\x1B]0;\x1B\\\a"sv, 6},                  // the ST before a BEL
      {"\x1B(B"sv, 0},                           // neither
      {"\x1B"sv, 0},                             // ESC alone
      {"a\x1B[31m"sv, 0},                        // not at the front
      {""sv, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeLength(c.text), c.length) << testing::PrintToString(c.text);
  }
}

// A view cut from a longer text, at every place of a sequence that the
// text goes on with: the sequence ends by the view's end, as in a copy of
// the view alone, never past it.
TEST(EscapeSequencesTest, EndsAtTheEndOfAViewCutFromLongerText) {
  for (const std::string_view text : {"\x1B[1;31mx"sv, "\x1B[1  !mx"sv,
                                      "\x1B]8;;x\x1B\\x"sv, "\x1B]0;t\ax"sv}) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      const std::string_view view = text.substr(0, cut);
      const std::size_t length = EscapeLength(view);
      EXPECT_LE(length, view.size()) << testing::PrintToString(view);
      EXPECT_EQ(length, EscapeLength(std::string(view)))
          << testing::PrintToString(view);
    }
  }
}

}  // namespace
}  // namespace logtable::text
