// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_writer.hpp"

namespace logtable::text {
namespace {

using logtable_test::Fault;
using logtable_test::RecordingWriter;
using namespace std::literals;

// Every formatted text reaches a gathering writer in one write. A format is a
// view and may end right after a "%", with its buffer going on: what follows
// the view is never read.
TEST(FprintfTest, PutsArgumentsInVerbatimInOneWrite) {
  const std::string many = std::string(20, '%') + "%s";
  struct Case {
    std::string_view format;
    std::vector<std::string_view> args;
    std::string want;
  } cases[] = {
      {"Log Type\tMessage\n", {}, "Log Type\tMessage\n"},
      {"INFO\t%s\n", {"Hello World"}, "INFO\tHello World\n"},
      {"INFO\t%s\n", {""}, "INFO\t\n"},
      {"INFO\t%s\n", {"%s %d %% %"}, "INFO\t%s %d %% %\n"},
      {"INFO\t%s\n", {"a\0b\tc\nd"sv}, "INFO\ta\0b\tc\nd\n"s},
      {"%s and %s", {"x", "y"}, "x and y"},
      {"100%% %d %", {}, "100% %d %"},
      {"%d%s%%%", {"x"}, "%dx%%"},
      {"%s, %s", {"only"}, "only, %s"},
      {"%s", {""}, ""},
      {"%s%s", {std::string_view(), ""}, ""},
      {many, {"x"}, std::string(10, '%') + "x"},
      {"x%s"sv.substr(0, 2), {"y"}, "x%"},
      {"%%"sv.substr(0, 1), {"y"}, "%"},
      {"a%%s"sv.substr(0, 3), {"y"}, "a%"},
  };
  for (const Case& c : cases) {
    RecordingWriter w;
    w.join_gathered = true;
    EXPECT_FALSE(Fprintf(w, c.format, c.args));
    EXPECT_EQ(w.writes, std::vector<std::string>{c.want})
        << "format: " << c.format;
  }
}

// A format of more pieces than go out at once reaches the writer in
// batches of 16, as one text; the first failure ends it.
TEST(FprintfTest, ManyPiecesGoOutInBatches) {
  std::vector<std::string> values;
  for (int i = 0; i < 40; ++i) {
    values.emplace_back(1, '<');
    values.back() += std::to_string(i);
    values.back() += '>';
  }
  const std::vector<std::string_view> args(values.begin(), values.end());
  std::string format;
  for (std::size_t n : {15, 16, 17, 40}) {
    format.clear();
    std::vector<std::string> want(1);
    for (std::size_t i = 0; i < n; ++i) {
      format += "%s";  // a piece of its own, with nothing between
      if (i > 0 && i % 16 == 0) want.emplace_back();
      want.back() += values[i];
    }
    RecordingWriter w;
    w.join_gathered = true;
    EXPECT_FALSE(Fprintf(w, format, args));
    EXPECT_EQ(w.writes, want) << n << " pieces";
  }
  RecordingWriter failing(Fault::kFail, 1);
  failing.join_gathered = true;
  EXPECT_EQ(Fprintf(failing, format, args), logtable_test::kFaultError);
  EXPECT_EQ(failing.writes.size(), 1U) << "wrote on after a failure";
}

TEST(FprintfTest, ReturnsWriteFailures) {
  RecordingWriter failing(Fault::kFail, 0);
  EXPECT_EQ(Fprintf(failing, "x"), logtable_test::kFaultError);
  RecordingWriter falling_short(Fault::kShort, 0);
  const std::string_view args[] = {"y"};
  const std::error_code e = Fprintf(falling_short, "x%s", args);
  EXPECT_EQ(e, io::ShortWrite());
  EXPECT_EQ(e.message(), "short write");
}

}  // namespace
}  // namespace logtable::text
