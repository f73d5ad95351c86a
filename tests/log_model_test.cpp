// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/system/log_model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/os.hpp"
#include "tests/support/recording_writer.hpp"
#include "tests/support/table_model.hpp"

namespace logtable::system {
namespace {

using logtable_test::Sink;
using namespace std::literals;

constexpr std::string_view kHeader = "Log Type   |Message\n";
// Column 0 is 11 characters wide, the 8 of "Log Type" and 3 of padding, so the 4 of INFO are
// followed by 7 spaces before the bar.
constexpr std::string_view kTable =
    "Log Type   |Message\nINFO       |Hello World\n";

std::string Table(const std::string& message) {
  logtable_test::RecordingWriter out;
  EXPECT_FALSE(WriteTable(NewLogModel(message), out));
  return out.Joined();
}

TEST(LogModelTest, NewLogModelKeepsEveryByte) {
  // The s suffix keeps the length of the literal; built from a plain char pointer, the string
  // would end at the NUL after "a".
  const std::string msg = "a\0b\xFF\t%s\n"s;
  EXPECT_EQ(NewLogModel(msg).Message, msg);
}

TEST(LogModelTest, PrintsTheTable) {
  const std::string long_text(100'000, 'x');
  // A message begins in column 1, after INFO, and a tab in it ends a cell that is padded by 3 in
  // turn: "ab" takes 2 + 3 characters, and so does "h\xC3\xA9", whose 3 bytes count as 2
  // characters.
  const struct {
    std::string message;
    std::string data_lines;
  } cases[] = {
      {"Hello World", "INFO       |Hello World\n"},
      {"", "INFO       |\n"},
      {long_text, "INFO       |" + long_text + "\n"},
      {"%s %d %% %", "INFO       |%s %d %% %\n"},
      {"ab\tcd", "INFO       |ab   |cd\n"},
      {"h\xC3\xA9\tx", "INFO       |h\xC3\xA9   |x\n"},
      {"first\nsecond", "INFO       |first\nsecond\n"},
      // The line after the line feed joins the block of column 0.
      {"first\nsecond\tthird", "INFO       |first\nsecond     |third\n"},
      {"a\rb\0c\xFF\xC0\x80"s, "INFO       |a\rb\0c\xFF\xC0\x80\n"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Table(c.message), std::string(kHeader) + c.data_lines)
        << "message: " << c.message.substr(0, 40);
  }
  EXPECT_EQ(Table("Hello World").size(), 44U);
}

// A message whose cells cross the blocks of 64 bytes the aligner reads in,
// a sequence cut off at a block's end among them: measured as the model
// measures it.
TEST(LogModelTest, PrintsLongCellsAsTheRulesSay) {
  const std::string message = std::string(105, 'a') + "\t" +
                              std::string(61, 'a') +
                              "\t\xE4\xB8\t\nx\tx\tx\tab\tz";
  const std::string table = Table(message);
  EXPECT_EQ(table, logtable_test::ModelTable(message));
  EXPECT_EQ(table.size(), 407U);
}

TEST(LogModelTest, EachCallPrintsAFreshTable) {
  const LogModel lm = NewLogModel("wide cell\tx");
  logtable_test::RecordingWriter out;
  EXPECT_FALSE(WriteTable(lm, out));
  EXPECT_FALSE(WriteTable(lm, out));
  const std::string once =
      std::string(kHeader) + "INFO       |wide cell   |x\n";
  EXPECT_EQ(out.Joined(), once + once);
}

TEST(LogModelTest, ReturnsTheFirstFailureWhenATablessLineFails) {
  using logtable_test::Fault;
  // Two writes succeed, which together make "Log Type   ", and the third fails. Nothing may follow
  // it, not even the last line "y", which has no tab to be aligned by.
  logtable_test::RecordingWriter out(Fault::kFail, 2);
  EXPECT_EQ(WriteTable(NewLogModel("x\ny"), out), logtable_test::kFaultError);
  EXPECT_EQ(out.Joined(), "Log Type   ");
}

class PrintToStdoutTest : public testing::TestWithParam<Sink> {};

TEST_P(PrintToStdoutTest, WritesTheTableOrReturnsTheError) {
  logtable_test::StdoutRedirect redirect(GetParam());
  // Both the error and the output are collected before either is checked, as gtest reports
  // failures on standard output too, which the redirect has taken over.
  const std::error_code e = NewLogModel("Hello World").Print();
  const std::string out = redirect.Finish();

  EXPECT_EQ(e, logtable_test::ErrorOf(GetParam())) << e.message();
  EXPECT_EQ(out, logtable_test::ExpectedOutput(GetParam(), kTable));
}

INSTANTIATE_TEST_SUITE_P(Sinks, PrintToStdoutTest,
                         testing::ValuesIn(logtable_test::SupportedSinks()),
                         [](const testing::TestParamInfo<Sink>& info) {
                           return logtable_test::NameOf(info.param);
                         });

}  // namespace
}  // namespace logtable::system
