// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The operating-system side of the tests: pointing standard output at sinks
// that work or fail, in this process or in a child process that runs a
// program. One implementation per platform (os_posix.cpp, os_windows.cpp).

#ifndef LOGTABLE_TESTS_SUPPORT_OS_HPP_
#define LOGTABLE_TESTS_SUPPORT_OS_HPP_

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace logtable_test {

enum class Sink {
  kPipe,       // a pipe that is read
  kFile,       // a regular file
  kClosed,     // no standard output at all
  kFull,       // a device that is always full
  kNoReader,   // a pipe whose read end is closed
  kReadOnly,   // a file opened for reading only
  kSizeLimit,  // a file, with the file-size limit at kSizeLimitBytes
  // Sinks that take everything, though slowly: they are full when the
  // write begins, and their reader starts only after a while.
  kNonBlocking,  // a pipe in non-blocking mode, with fewer bytes free than
                 // the table
  kSlowSocket,   // a stream socket with a send time-out
};

inline constexpr std::size_t kSizeLimitBytes = 10;

inline std::string NameOf(Sink sink) {
  switch (sink) {
    case Sink::kPipe:
      return "Pipe";
    case Sink::kFile:
      return "File";
    case Sink::kClosed:
      return "Closed";
    case Sink::kFull:
      return "Full";
    case Sink::kNoReader:
      return "NoReader";
    case Sink::kReadOnly:
      return "ReadOnly";
    case Sink::kSizeLimit:
      return "SizeLimit";
    case Sink::kNonBlocking:
      return "NonBlocking";
    case Sink::kSlowSocket:
      return "SlowSocket";
  }
  return "Unknown";
}

inline void PrintTo(Sink sink, std::ostream* os) { *os << NameOf(sink); }

// Whether this process runs under valgrind, which preloads its own
// libraries (and replaces malloc): tests that cannot run there skip.
inline bool UnderValgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

// The sinks this platform can make.
std::vector<Sink> SupportedSinks();

// What a write to sink fails with; success for the sinks that take writes.
[[nodiscard]] std::error_code ErrorOf(Sink sink);

// What reaches sink of a write of full: all of it, its first
// kSizeLimitBytes, or nothing.
inline std::string ExpectedOutput(Sink sink, std::string_view full) {
  if (sink == Sink::kSizeLimit)
    return std::string(full.substr(0, kSizeLimitBytes));
  return ErrorOf(sink) ? "" : std::string(full);
}

// A new folder under the temporary folder, or an empty path if none could
// be made: each platform's.
std::filesystem::path MakeTempDir();

// A folder of a test's own under the temporary folder, removed with all
// that is in it by Remove() or when it goes.
class TempFolder {
 public:
  TempFolder() : path_(MakeTempDir()) {}
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { Remove(); }

  const std::filesystem::path& path() const { return path_; }
  void Remove() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }

 private:
  std::filesystem::path path_;
};

// Points this process's standard output at a sink until destroyed.
class StdoutRedirect {
 public:
  explicit StdoutRedirect(Sink sink);
  StdoutRedirect(const StdoutRedirect&) = delete;
  StdoutRedirect& operator=(const StdoutRedirect&) = delete;
  ~StdoutRedirect();

  // Puts standard output back and returns what reached a pipe or file sink.
  std::string Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

struct RunResult {
  bool exited = false;  // ended by itself, not by a signal or a time-out
  int exit_code = -1;
  std::string out;          // what reached a pipe or file sink
  std::string err;          // what reached standard error
  bool left_files = false;  // its working directory is no longer empty
  std::string failure;      // why the run could not be made, if it wasn't
};

// Runs program with args and standard output at sink, in an empty working
// directory, with standard error a pipe and standard input a pipe that stays
// open and never delivers. On POSIX, SIGPIPE has its default action and is
// unblocked.
RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& args, Sink sink);

// RunProgram() once its folder is made: the sink opened in folder, and cwd,
// an empty folder in it, the working directory; each platform's.
RunResult RunIn(const std::string& program,
                const std::vector<std::string>& args, Sink sink,
                const std::filesystem::path& folder,
                const std::filesystem::path& cwd);

}  // namespace logtable_test

#endif  // LOGTABLE_TESTS_SUPPORT_OS_HPP_
