// How the Windows standard output meets missing handles and the console.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "utils/io/stdout.hpp"
#include "utils/system/log_model.hpp"

namespace logtable::io {
namespace {

// Sets the standard output handle for one scope.
class StdHandle {
 public:
  explicit StdHandle(HANDLE h) : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, h);
  }
  StdHandle(const StdHandle&) = delete;
  StdHandle& operator=(const StdHandle&) = delete;
  ~StdHandle() { SetStdHandle(STD_OUTPUT_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

TEST(StdoutWindowsTest, MissingHandleIsAnError) {
  HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(closed);
  for (HANDLE h : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, closed}) {
    StdHandle redirect(h);
    const WriteResult r = StdoutWriter().Write("Log Type");
    EXPECT_EQ(r.error,
              std::error_code(ERROR_INVALID_HANDLE, std::system_category()))
        << r.error.message();
    EXPECT_EQ(r.written, 0u);
  }
}

// Run in a console (tests/run_in_pty.sh makes one under wine), this prints
// a table with non-ASCII text and bytes that are not UTF-8; the run's
// transcript must show them as characters.
TEST(StdoutWindowsTest, ConsoleShowsCharacters) {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "standard output is not a console";
  }
  const std::string message =
      "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80 \xFF!";
  const WriteResult r = StdoutWriter().Write(message + "\n");
  EXPECT_FALSE(r.error) << r.error.message();
  EXPECT_EQ(r.written, message.size() + 1);
  EXPECT_FALSE(system::NewLogModel(message).Print());
}

}  // namespace
}  // namespace logtable::io
