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

// Every formatted text reaches the writer in one write. A format is a view
// and may end right after a "%", with its buffer going on: what follows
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
      {many, {"x"}, std::string(10, '%') + "x"},
      {"x%s"sv.substr(0, 2), {"y"}, "x%"},
      {"%%"sv.substr(0, 1), {"y"}, "%"},
      {"a%%s"sv.substr(0, 3), {"y"}, "a%"},
  };
  for (const Case& c : cases) {
    RecordingWriter w;
    EXPECT_FALSE(Fprintf(w, c.format, c.args));
    EXPECT_EQ(w.writes, std::vector<std::string>{c.want})
        << "format: " << c.format;
  }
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
