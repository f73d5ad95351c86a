// The Windows program's stack protector (cmake/windows/stack_protector.cpp)
// at work: its guard is random, and an overrun buffer, on the stack or
// caught by a _FORTIFY_SOURCE check, ends the process with
// STATUS_STACK_BUFFER_OVERRUN and writes nothing. The cases run this
// program again as a child that overruns a buffer.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/os.hpp"

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

constexpr int kStackBufferOverrun = static_cast<int>(0xC0000409);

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
    EXPECT_EQ(r.exit_code, kStackBufferOverrun);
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
