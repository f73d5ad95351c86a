// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The Windows program's stack protector, the toolchain's libssp, at work:
// its guard is random, and an overrun buffer, on the stack or caught by a
// _FORTIFY_SOURCE check, ends the process at once by a trap instruction
// (STATUS_ILLEGAL_INSTRUCTION) and writes nothing to its standard streams.
// The cases run this program again as a child that overruns a buffer.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ios>
#include <string>

#include "tests/support/os.hpp"

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// How libssp ends a process whose buffer it finds overrun.
constexpr int kIllegalInstruction = static_cast<int>(0xC000001D);

std::string self;  // this program's path

// Overruns a 16-byte buffer on the stack by stores the compiler cannot see
// the end of: the guard check on return finds it.
__attribute__((noinline)) void SmashStack(std::size_t n) {
  char buffer[16];
  volatile char* p = buffer;
  for (std::size_t i = 0; i < n; ++i) p[i] = 'x';
}

// Copies more than the buffer holds with memcpy, whose size
// _FORTIFY_SOURCE checks against the buffer's before copying.
__attribute__((noinline)) void OverrunCopy(const char* from, std::size_t n) {
  char buffer[16];
  std::memcpy(buffer, from, n);
  std::printf("%.1s", buffer);
}

TEST(StackProtectorTest, GuardIsRandom) {
  const logtable_test::RunResult a =
      logtable_test::RunProgram(self, {"guard"}, logtable_test::Sink::kPipe);
  const logtable_test::RunResult b =
      logtable_test::RunProgram(self, {"guard"}, logtable_test::Sink::kPipe);
  ASSERT_EQ(a.failure, "");
  EXPECT_NE(a.out, "aff0a0dff00");  // the fixed guard before start-up
  EXPECT_NE(a.out, b.out);
}

TEST(StackProtectorTest, OverrunEndsTheProcessSilently) {
  for (const char* how : {"stack", "memcpy"}) {
    SCOPED_TRACE(how);
    const logtable_test::RunResult r =
        logtable_test::RunProgram(self, {how}, logtable_test::Sink::kPipe);
    ASSERT_EQ(r.failure, "");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, kIllegalInstruction) << std::hex << r.exit_code;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "guard") {
    std::printf("%llx", static_cast<unsigned long long>(__stack_chk_guard));
    return 0;
  }
  // An unhandled exception ends the child at once with the exception's
  // code, as on a Windows without a debugger: wine would start one.
  if (mode == "stack" || mode == "memcpy") {
    SetUnhandledExceptionFilter(
        [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
  }
  if (mode == "stack") {
    SmashStack(64 + static_cast<std::size_t>(argc));
    return 0;
  }
  if (mode == "memcpy") {
    const std::string text(64, 'y');
    OverrunCopy(text.data(), text.size());
    return 0;
  }
  self = argv[0];
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
