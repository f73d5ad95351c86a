// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace logtable::text {
namespace {

// Checks UTF-8 reading from two sides: CountCharacters() over whole strings, and Decode() on the
// sequence at the front of a view. Both tables hold to one rule: a well-formed sequence is one
// character, and a byte that begins none is one by itself. The counting cases run as separate
// parameterized tests, the decoding cases in one loop.
struct CountCase {
  const char* name;
  // A string rather than a pointer, so that a case can hold a NUL; its literal then needs the s
  // suffix to keep what follows.
  std::string bytes;
  std::size_t characters;
  // GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
  // bytes.
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class CountCharactersTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountCharactersTest, Counts) {
  EXPECT_EQ(CountCharacters(GetParam().bytes), GetParam().characters);
}

using namespace std::literals;

// In CutOffByLead, E2 lacks its continuation and counts 1, then C3 A9 is whole and counts 1, which
// makes 2. CutOffByAscii splits its literal because A would be read as another hex digit of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CountCharactersTest,
    testing::Values(
        CountCase{"Empty", "", 0}, CountCase{"Ascii", "Log Type", 8},
        CountCase{"NulIsACharacter", "a\0b"s, 3},
        CountCase{"TwoByte", "h\xC3\xA9llo", 5},
        CountCase{"ThreeByte", "\xE2\x82\xAC", 1},
        CountCase{"FourByte", "\xF0\x9F\x98\x80", 1},
        CountCase{"Boundaries",
                  "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
                  "\xF4\x8F\xBF\xBF",
                  7},
        CountCase{"LoneContinuation", "\x80", 1},
        CountCase{"InvalidLeads", "\xC0\xC1\xF5\xFF", 4},
        CountCase{"OverlongTwoByte", "\xC0\xAF", 2},
        CountCase{"OverlongThreeByte", "\xE0\x80\xAF", 3},
        CountCase{"OverlongFourByte", "\xF0\x80\x80\xAF", 4},
        CountCase{"Surrogate", "\xED\xA0\x80", 3},
        CountCase{"AboveMax", "\xF4\x90\x80\x80", 4},
        CountCase{"CutOffAtEnd", "ab\xE2\x82", 4},
        CountCase{"CutOffByAscii",
                  "\xE2\x82"
                  "A",
                  3},
        CountCase{"CutOffByLead", "\xE2\xC3\xA9", 2}),
    [](const testing::TestParamInfo<CountCase>& info) {
      // The name becomes part of the test's name, so it must be unique and made of letters and
      // digits.
      return info.param.name;
    });

// Each lead byte's edges: the first and last byte it takes after it, and
// one step past each; sequences cut off or broken by a byte that is no
// continuation, or by the end of the view while the bytes go on.
TEST(DecodeTest, YieldsCodePointAndLength) {
  struct Case {
    // The shortened views leave the missing byte in memory: reading past the end of E2 82 would
    // find AC and yield U+20AC.
    std::string_view bytes;
    char32_t code_point;
    // 1 for a malformed sequence, however many of its bytes fitted: F0 9F 98 C3 gives 1, so
    // reading resumes at 9F. Only the empty view gives 0.
    std::size_t length;
  } cases[] = {
      {"", kInvalid, 0},
      {"\x00"sv, U'\0', 1},
      {"\x7F!", U'\x7F', 1},
      {"\x80", kInvalid, 1},
      {"\xC1\xBF", kInvalid, 1},
      {"\xC2\x80", U'\u0080', 2},
      {"\xC2\xA9", U'\u00A9', 2},
      {"\xC2\x7F", kInvalid, 1},
      {"\xC2\xC0", kInvalid, 1},
      {"\xDF\xBF", U'\u07FF', 2},
      {"\xE0\x9F\xBF", kInvalid, 1},
      {"\xE0\xA0\x80", U'\u0800', 3},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xED\x9F\xBF", U'\uD7FF', 3},
      {"\xED\xA0\x80", kInvalid, 1},
      {"\xEE\x80\x80", U'\uE000', 3},
      {"\xEF\xBF\xBF", U'\uFFFF', 3},
      {"\xE2\x82\xAC"sv.substr(0, 2), kInvalid, 1},  // the view ends first
      {"\xE2\x82!", kInvalid, 1},
      {"\xF0\x8F\xBF\xBF", kInvalid, 1},
      {"\xF0\x90\x80\x80", U'\U00010000', 4},
      {"\xF0\x9F\x98\x80!", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\xF4\x90\x80\x80", kInvalid, 1},
      {"\xF5\x80\x80\x80", kInvalid, 1},
      {"\xF0\x9F\x98\x80"sv.substr(0, 3), kInvalid, 1},
      {"\xF0\x9F\x98\xC3", kInvalid, 1},
      {"\xFF", kInvalid, 1},
  };
  for (const Case& c : cases) {
    // Names the failing case by its bytes, since all cases share one test.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.code_point, c.code_point);
    EXPECT_EQ(d.length, c.length);
  }
}

}  // namespace
}  // namespace logtable::text
