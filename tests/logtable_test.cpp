// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Runs the built logtable program as a real process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/os.hpp"

namespace {

using logtable_test::RunResult;
using logtable_test::Sink;

constexpr std::string_view kTable =
    "Log Type   |Message\nINFO       |Hello World\n";

// Runs the program with args. A cross build starts it through the emulator
// that runs the tests, named by LOGTABLE_LAUNCHER with "|" between words.
RunResult RunLogtable(const std::vector<std::string>& args, Sink sink) {
  std::vector<std::string> command;
#ifdef LOGTABLE_LAUNCHER
  const std::string launcher = LOGTABLE_LAUNCHER;
  for (std::size_t from = 0, bar;; from = bar + 1) {
    bar = launcher.find('|', from);
    command.emplace_back(launcher.substr(from, bar - from));
    if (bar == std::string::npos) break;
  }
#endif
  command.emplace_back(LOGTABLE_PROGRAM);
  command.insert(command.end(), args.begin(), args.end());
  return logtable_test::RunProgram(command.front(),
                                   {command.begin() + 1, command.end()}, sink);
}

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
  const RunResult r = RunLogtable({}, GetParam());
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
  thousands.reserve(5000);
  for (int i = 0; i < 5000; ++i) {
    thousands.push_back(i % 2 != 0 ? "--option=" + std::to_string(i) : "");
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
    const RunResult r = RunLogtable(args, Sink::kPipe);
    ExpectCleanRun(r);
    EXPECT_EQ(r.out, kTable);
  }
}

}  // namespace
