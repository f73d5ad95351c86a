// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/io/stdout.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/os.hpp"

namespace logtable::io {
namespace {

using logtable_test::ErrorOf;
using logtable_test::Sink;
using logtable_test::StdoutRedirect;
using namespace std::literals;

// Runs StdoutWriter against real standard outputs: a StdoutRedirect swaps in a sink, one write is
// made, and Finish() puts the original back and returns what arrived. The parameterised test takes
// its sinks and expected results from the platform's support code, so one body covers successes
// and failures alike.
class StdoutSinkTest : public testing::TestWithParam<Sink> {};

// Every sink either takes the bytes as they are or returns the operating
// system's error for it.
TEST_P(StdoutSinkTest, WritesOrReportsTheError) {
  const std::string bytes = "Log Type   |Message\n";
  StdoutRedirect redirect(GetParam());
  const WriteResult r = StdoutWriter().Write(bytes);
  const std::string out = redirect.Finish();

  EXPECT_EQ(r.error, ErrorOf(GetParam())) << r.error.message();
  EXPECT_EQ(out, logtable_test::ExpectedOutput(GetParam(), bytes));
  // A partial write reports both a count and an error: for kSizeLimit, 10 of the 20 bytes.
  EXPECT_EQ(r.written, out.size());
}

INSTANTIATE_TEST_SUITE_P(Sinks, StdoutSinkTest,
                         testing::ValuesIn(logtable_test::SupportedSinks()),
                         [](const testing::TestParamInfo<Sink>& info) {
                           return logtable_test::NameOf(info.param);
                         });

TEST(StdoutWriterTest, BytesGoOutExactly) {
  std::string bytes;
  // 7 and 256 share no factor, so the low byte of i * 7 takes all 256 values.
  for (int i = 0; i < 1 << 20; ++i) bytes += static_cast<char>(i * 7);
  // The s suffix keeps the NUL and the 0x1A after it; a plain literal would be cut at the NUL.
  bytes += "\n\r\n\0\x1A"s;
  StdoutRedirect redirect(Sink::kFile);
  const WriteResult r = StdoutWriter().Write(bytes);
  EXPECT_EQ(redirect.Finish(), bytes);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.written, bytes.size());
}

TEST(StdoutWriterTest, EmptyWriteSucceedsEvenWhenClosed) {
  StdoutRedirect redirect(Sink::kClosed);
  const WriteResult r = StdoutWriter().Write("");
  redirect.Finish();
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.written, 0U);
}

}  // namespace
}  // namespace logtable::io
