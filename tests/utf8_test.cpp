#include "utils/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace logtable::text {
namespace {

struct CountCase {
  const char* name;
  std::string bytes;
  std::size_t characters;
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class CountCharactersTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountCharactersTest, Counts) {
  EXPECT_EQ(CountCharacters(GetParam().bytes), GetParam().characters);
}

using namespace std::string_literals;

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
      return info.param.name;
    });

TEST(DecodeTest, YieldsCodePointAndLength) {
  EXPECT_EQ(Decode("\xF0\x9F\x98\x80!").code_point, U'\U0001F600');
  EXPECT_EQ(Decode("\xF0\x9F\x98\x80!").length, 4U);
  EXPECT_EQ(Decode("\xC3\xA9").code_point, U'\u00E9');
  EXPECT_EQ(Decode("\xED\x9F\xBF").code_point, U'\uD7FF');
  EXPECT_EQ(Decode("\xED\xA0\x80").code_point, kInvalid);
  EXPECT_EQ(Decode("\xED\xA0\x80").length, 1U);
  EXPECT_EQ(Decode("").length, 0U);
}

}  // namespace
}  // namespace logtable::text
