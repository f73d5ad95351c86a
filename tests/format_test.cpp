#include "utils/text/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_writer.hpp"

namespace utils::text {
namespace {

using namespace std::literals;

TEST(SprintfTest, PutsArgumentsInVerbatim) {
  struct Case {
    std::string format;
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
      {"%s, %s", {"only"}, "only, %s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sprintf(c.format, c.args), c.want) << "format: " << c.format;
  }
}

TEST(FprintfTest, HandsTheTextOverInOneWrite) {
  logtable_test::RecordingWriter w;
  const std::string_view args[] = {"Hello World"};
  EXPECT_FALSE(Fprintf(w, "INFO\t%s\n", args));
  EXPECT_EQ(w.writes, std::vector<std::string>{"INFO\tHello World\n"});
}

TEST(FprintfTest, ReturnsWriteFailures) {
  using logtable_test::Fault;
  logtable_test::RecordingWriter failing(Fault::kFail, 0);
  EXPECT_EQ(Fprintf(failing, "x"), logtable_test::kFaultError);
  logtable_test::RecordingWriter falling_short(Fault::kShort, 0);
  const std::error_code e = Fprintf(falling_short, "xy");
  EXPECT_EQ(e, io::ShortWrite());
  EXPECT_EQ(e.message(), "short write");
}

}  // namespace
}  // namespace utils::text
