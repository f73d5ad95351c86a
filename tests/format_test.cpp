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

// Every formatted text reaches the writer in one write.
TEST(FprintfTest, PutsArgumentsInVerbatimInOneWrite) {
  const std::string many(20, '%');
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
      {"%d%s%%%", {"x"}, "%dx%%"},
      {"%s, %s", {"only"}, "only, %s"},
      {many + "%s", {"x"}, std::string(10, '%') + "x"},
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
