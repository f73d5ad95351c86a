// Runs the built logtable program as a real process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/os.hpp"

namespace {

using logtable_test::RunProgram;
using logtable_test::RunResult;
using logtable_test::Sink;

const std::string kTable = "Log Type   |Message\nINFO       |Hello World\n";

void ExpectCleanRun(const RunResult& r) {
  EXPECT_EQ(r.failure, "");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "") << "wrote to standard error";
  EXPECT_FALSE(r.left_files) << "wrote a file";
}

class LogtableSinkTest : public testing::TestWithParam<Sink> {};

// Standard input is a pipe that never delivers in every run: a program
// that read it would never end.
TEST_P(LogtableSinkTest, PrintsTheTableOrNothingAndExitsZero) {
  const RunResult r = RunProgram(LOGTABLE_PROGRAM, {}, GetParam());
  ExpectCleanRun(r);
  EXPECT_EQ(r.out, logtable_test::ExpectedOutput(GetParam(), kTable));
}

INSTANTIATE_TEST_SUITE_P(Sinks, LogtableSinkTest,
                         testing::ValuesIn(logtable_test::SupportedSinks()),
                         [](const testing::TestParamInfo<Sink>& info) {
                           return logtable_test::NameOf(info.param);
                         });

TEST(LogtableTest, IgnoresItsArguments) {
  std::vector<std::string> thousands;
  for (int i = 0; i < 5000; ++i) {
    thousands.push_back(i % 2 ? "--option=" + std::to_string(i) : "");
  }
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"-h", "--version", "-"},
      {""},
      {"\xFF\xFE", "\xC0\x80", "%s%n%x"},
      {"Hello", "\t", "\n"},
      thousands,
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::Message() << args.size() << " arguments");
    const RunResult r = RunProgram(LOGTABLE_PROGRAM, args, Sink::kPipe);
    ExpectCleanRun(r);
    EXPECT_EQ(r.out, kTable);
  }
}

}  // namespace
