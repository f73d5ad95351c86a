#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "utils/io/stdout.hpp"

namespace utils::io {
namespace {

// The most one write(2) is asked for; Linux itself stops at 0x7ffff000.
constexpr std::size_t kMaxChunk = 0x40000000;

std::error_code LastError() { return {errno, std::generic_category()}; }

// Keeps SIGPIPE and SIGXFSZ from ending the process while a write runs, so
// that a reader that has gone (EPIPE) or a file-size limit (EFBIG) comes back
// as an error: blocks both on this thread and, when the write raised one,
// takes it back before the caller's mask is restored. A signal the caller
// already blocks is left alone: the caller has chosen what a pending one
// means.
class SignalGuard {
 public:
  SignalGuard() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, SIGXFSZ);
    blocked_ = pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
  }

  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  ~SignalGuard() {
    if (blocked_) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

  // Call after a write failed with error, an errno value.
  void DiscardRaised(int error) {
    const int sig = error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
    if (!blocked_ || sig == 0 || sigismember(&old_, sig) == 1) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    const timespec zero{};
    // The signal was unblocked until now, so a pending one is the write's.
    while (sigtimedwait(&set, nullptr, &zero) == -1 && errno == EINTR) {
    }
  }

 private:
  sigset_t old_;
  bool blocked_ = false;
};

}  // namespace

WriteResult StdoutWriter::Write(std::string_view bytes) {
  WriteResult r;
  if (bytes.empty()) return r;
  SignalGuard guard;
  while (r.written < bytes.size()) {
    const std::size_t left = std::min(bytes.size() - r.written, kMaxChunk);
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + r.written, left);
    if (n > 0) {
      r.written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // took nothing and said nothing: a short write
    } else if (errno != EINTR) {
      r.error = LastError();
      guard.DiscardRaised(errno);
      break;
    }
  }
  return r;
}

}  // namespace utils::io
