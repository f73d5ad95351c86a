// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/os.hpp"

namespace logtable_test {
namespace {

namespace fs = std::filesystem;

// RunIn() kills and reaps a child that is still running after this long, so a hung program becomes
// a reported failure instead of a hung test.
constexpr auto kRunTimeLimit = std::chrono::seconds(30);

// How long the reader of a slow sink waits before it reads.
constexpr auto kLateReaderDelay = std::chrono::milliseconds(200);

// Reads until end of file, which on a pipe or socket comes only once every copy of the write end
// is closed; callers must close theirs first or this blocks. A read broken off by a signal is
// repeated, while another error ends the loop with what was read so far.
std::string ReadAll(int fd) {
  std::string all;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      all.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return all;
    }
  }
}

std::string ReadFile(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string all = ReadAll(fd);
  close(fd);
  return all;
}

// A descriptor set up for a sink, and what is needed to read it back.
struct Opened {
  int fd = -1;       // what standard output becomes; -1: closed
  int read_fd = -1;  // the read end of a pipe sink
  fs::path file;     // the file of a file sink
  // Open() only records this; the limit is set by StdoutRedirect for this process, or by RunIn()
  // in the child.
  bool size_limit = false;
  // A slow sink's reader, which skips the filler that made it full.
  std::thread late_reader;
  // Written by the reader's thread, so it may be read only after late_reader is joined.
  std::string late_read;
};

// Writes filler into a non-blocking fd until it takes no more; returns how
// many bytes it took.
std::size_t FillUp(int fd, std::size_t most) {
  const std::string filler(4096, 'f');
  std::size_t done = 0;
  // A refused write halves the chunk, down to 0, so even a gap smaller than 4096 bytes gets
  // filled. With room for 65536 and most at 65511, 15 whole chunks make 61440 and a last one of
  // 4071 reaches the cap.
  for (std::size_t chunk = filler.size(); chunk > 0 && done < most;) {
    const ssize_t n = write(fd, filler.data(), std::min(chunk, most - done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      chunk /= 2;  // full for this size: try smaller ones
    }
  }
  return done;
}

// The thread keeps a reference to o, which must stay in place until Drain() joins it. The filler
// is counted before the thread starts, so cutting that many bytes off the front leaves just what
// was written later.
void StartLateReader(Opened& o, std::size_t filler) {
  o.late_reader = std::thread([&o, filler] {
    std::this_thread::sleep_for(kLateReaderDelay);
    o.late_read = ReadAll(o.read_fd).substr(filler);
  });
}

// A pipe in non-blocking mode, full but for a few bytes.
void OpenNonBlocking(Opened& o) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) std::abort();
  o.read_fd = p[0];
  o.fd = p[1];
  fcntl(o.fd, F_SETFL, fcntl(o.fd, F_GETFL) | O_NONBLOCK);
  const int size = fcntl(o.fd, F_GETPIPE_SZ);
  // Also catches the -1 of a failed fcntl(), and keeps the subtraction below from wrapping around.
  // The 25 bytes left free let a longer write go in partly before the pipe is full.
  if (size < 64) std::abort();
  StartLateReader(o, FillUp(o.fd, static_cast<std::size_t>(size) - 25));
}

// A blocking stream socket with a send time-out and a full buffer: a write
// waits 10 ms, then says EAGAIN.
void OpenSlowSocket(Opened& o) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    std::abort();
  }
  o.fd = sv[0];
  o.read_fd = sv[1];
  const timeval timeout{0, 10'000};
  setsockopt(o.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  // Non-blocking only while filling, so that FillUp() sees a full buffer at once instead of
  // waiting out the time-out on each try. The cap of 1 << 30 is there just to bound the loop.
  fcntl(o.fd, F_SETFL, fcntl(o.fd, F_GETFL) | O_NONBLOCK);
  const std::size_t filler = FillUp(o.fd, std::size_t{1} << 30);
  fcntl(o.fd, F_SETFL, fcntl(o.fd, F_GETFL) & ~O_NONBLOCK);
  StartLateReader(o, filler);
}

void Open(Opened& o, Sink sink, const fs::path& dir) {
  int p[2];
  switch (sink) {
    case Sink::kPipe:
    case Sink::kNoReader:
      if (pipe2(p, O_CLOEXEC) != 0) std::abort();
      o.fd = p[1];
      o.read_fd = p[0];
      if (sink == Sink::kNoReader) {
        close(o.read_fd);
        o.read_fd = -1;
      }
      break;
    case Sink::kFile:
    case Sink::kSizeLimit:
      o.file = dir / "stdout";
      o.fd =
          open(o.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      o.size_limit = sink == Sink::kSizeLimit;
      break;
    case Sink::kReadOnly:
      o.file = dir / "stdout";
      // The file has to exist before it can be opened for reading only. Its path is cleared below,
      // so Drain() reads nothing back.
      close(open(o.file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      o.fd = open(o.file.c_str(), O_RDONLY | O_CLOEXEC);
      o.file.clear();
      break;
    case Sink::kFull:
      o.fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case Sink::kNonBlocking:
      OpenNonBlocking(o);
      break;
    case Sink::kSlowSocket:
      OpenSlowSocket(o);
      break;
    case Sink::kClosed:
      break;
  }
}

// Reads back what reached the sink and closes what Open() opened.
std::string Drain(Opened& o) {
  // Closed before any reading: while this write end is open, neither the late reader nor ReadAll()
  // below would see end of file.
  if (o.fd >= 0) close(o.fd);
  std::string out;
  // Tested first because a slow sink has a read_fd too, which its thread has already read to the
  // end.
  if (o.late_reader.joinable()) {
    o.late_reader.join();
    out = std::move(o.late_read);
    close(o.read_fd);
  } else if (o.read_fd >= 0) {
    out = ReadAll(o.read_fd);
    close(o.read_fd);
  } else if (!o.file.empty()) {
    out = ReadFile(o.file);
  }
  o.fd = o.read_fd = -1;
  o.file.clear();
  return out;
}

// Changes only the soft limit; the hard one stays, so the process may raise the soft limit again
// afterwards.
void SetSizeLimit(rlim_t bytes) {
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "logtable-XXXXXX");
  // mkdtemp() replaces the X's in pattern itself, so the string then holds the folder's real name.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::vector<Sink> SupportedSinks() {
  return {Sink::kPipe,      Sink::kFile,        Sink::kClosed,
          Sink::kFull,      Sink::kNoReader,    Sink::kReadOnly,
          Sink::kSizeLimit, Sink::kNonBlocking, Sink::kSlowSocket};
}

// These codes are in the generic category; an error_code with the same number in the system
// category does not compare equal to them.
std::error_code ErrorOf(Sink sink) {
  switch (sink) {
    case Sink::kPipe:
    case Sink::kFile:
    case Sink::kNonBlocking:
    case Sink::kSlowSocket:
      return {};
    case Sink::kClosed:
    case Sink::kReadOnly:
      return std::make_error_code(std::errc::bad_file_descriptor);
    case Sink::kFull:
      return std::make_error_code(std::errc::no_space_on_device);
    case Sink::kNoReader:
      return std::make_error_code(std::errc::broken_pipe);
    case Sink::kSizeLimit:
      return std::make_error_code(std::errc::file_too_large);
  }
  return {};
}

struct StdoutRedirect::State {
  TempFolder dir;
  Opened sink;
  int saved = -1;  // the real standard output
  rlimit saved_limit{};
  bool done = false;
};

// Buffered output is flushed first, so that text printed earlier goes to the real standard output
// and not into the sink.
StdoutRedirect::StdoutRedirect(Sink sink) : state_(std::make_unique<State>()) {
  (void)std::fflush(stdout);
  Open(state_->sink, sink, state_->dir.path());
  // The copy is close-on-exec, so programs started meanwhile do not inherit the real standard
  // output.
  state_->saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (state_->sink.fd >= 0) {
    dup2(state_->sink.fd, STDOUT_FILENO);
  } else {
    close(STDOUT_FILENO);
  }
  getrlimit(RLIMIT_FSIZE, &state_->saved_limit);
  if (state_->sink.size_limit) SetSizeLimit(kSizeLimitBytes);
}

std::string StdoutRedirect::Finish() {
  // The destructor calls this again after an explicit Finish(); a second call does nothing and
  // returns an empty string.
  if (state_->done) return {};
  state_->done = true;
  setrlimit(RLIMIT_FSIZE, &state_->saved_limit);
  // Must come before Drain(): descriptor 1 is another copy of the sink's write end, and replacing
  // it closes that copy. Otherwise reading a pipe back would never end.
  dup2(state_->saved, STDOUT_FILENO);
  close(state_->saved);
  std::string out = Drain(state_->sink);
  // Only after Drain(), which reads a file sink back by its path in this folder.
  state_->dir.Remove();
  return out;
}

StdoutRedirect::~StdoutRedirect() { Finish(); }

RunResult RunIn(const std::string& program,
                const std::vector<std::string>& args, Sink sink,
                const fs::path& dir, const fs::path& cwd) {
  RunResult r;
  Opened o;
  Open(o, sink, dir);
  int in[2];
  int err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();

  // Everything the child needs is made before fork(): after it, only
  // async-signal-safe calls.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  // execv() finds the end of the arguments by this null pointer. The others point into program and
  // args, which outlive the call.
  argv.push_back(nullptr);
  const std::string cwd_name = cwd.string();
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (o.fd >= 0) {
      dup2(o.fd, STDOUT_FILENO);
    } else {
      close(STDOUT_FILENO);
    }
    (void)signal(SIGPIPE, SIG_DFL);
    // An ignored SIGPIPE and a blocked signal mask both survive exec, so whatever the test process
    // had set is undone here.
    sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
    if (o.size_limit) SetSizeLimit(kSizeLimitBytes);
    if (chdir(cwd_name.c_str()) == 0) execv(argv[0], argv.data());
    // Reached when chdir() or execv() fails; the caller sees a normal exit with code 127. _exit()
    // skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  close(in[0]);
  // The parent's copy would otherwise keep ReadAll(err[0]) from reaching end of file.
  close(err[1]);
  if (pid < 0) {
    r.failure = "fork failed";
  } else {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeLimit;
    pid_t waited;
    // With WNOHANG, 0 means still running, so this polls every 5 ms until the child ends or the
    // deadline passes.
    while ((waited = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (waited == 0) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so no zombie stays behind and its pipe ends are closed before the
      // reads below.
      waitpid(pid, &status, 0);
      r.failure =
          "still running after " + std::to_string(kRunTimeLimit.count()) + " s";
    } else if (WIFEXITED(status)) {
      r.exited = true;
      r.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      r.failure = "killed by signal " + std::to_string(WTERMSIG(status));
    }
  }
  // Held open until the child is gone, so that its standard input never reports end of file.
  close(in[1]);
  r.err = ReadAll(err[0]);
  close(err[0]);
  r.out = Drain(o);
  return r;
}

}  // namespace logtable_test
