// Standard output on POSIX: write(2) on descriptor 1.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "utils/io/stdout.hpp"

namespace logtable::io {
namespace {

// The most one write(2) is asked for; Linux itself stops at 0x7ffff000.
constexpr std::size_t kMaxChunk = 0x40000000;

std::error_code Error(int e) { return {e, std::generic_category()}; }

// The signal a write raises along with error, an errno value, or 0.
int SignalOf(int error) {
  return error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
}

// Blocks SIGPIPE and SIGXFSZ on this thread while it lives, so that a
// failed write returns its error instead of ending the process, and puts
// the thread's mask back as it was.
class SignalGuard {
 public:
  SignalGuard() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, SIGXFSZ);
    active_ = pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  ~SignalGuard() {
    if (active_) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

  // Takes back the signal that a write failing with error raised, unless
  // the caller blocks that signal itself: then it is the caller's.
  void TakeBack(int error) const {
    const int sig = SignalOf(error);
    if (sig == 0 || !active_ || sigismember(&old_, sig) == 1) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    const timespec zero{};
    while (sigtimedwait(&set, nullptr, &zero) == -1 && errno == EINTR) {
    }
  }

 private:
  sigset_t old_;
  bool active_ = false;
};

// Waits until standard output can take more; for a descriptor that is not
// open, EBADF. A hang-up or an error is left for the next write to report.
int WaitWritable() {
  pollfd p{STDOUT_FILENO, POLLOUT, 0};
  while (poll(&p, 1, -1) == -1) {
    if (errno != EINTR) return errno;
  }
  return (p.revents & POLLNVAL) ? EBADF : 0;
}

}  // namespace

WriteResult StdoutWriter::Write(std::string_view bytes) {
  WriteResult r;
  if (bytes.empty()) return r;
  const SignalGuard guard;
  while (r.written < bytes.size()) {
    const std::size_t left = std::min(bytes.size() - r.written, kMaxChunk);
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + r.written, left);
    if (n > 0) {
      r.written += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) break;  // took nothing and said nothing: a short write
    const int e = errno;
    if (e == EINTR) continue;
    // A non-blocking pipe or a socket's send time-out: the reader is slow,
    // not gone.
    if (e == EAGAIN || e == EWOULDBLOCK) {
      if (const int w = WaitWritable()) {
        r.error = Error(w);
        break;
      }
      continue;
    }
    guard.TakeBack(e);
    r.error = Error(e);
    break;
  }
  return r;
}

}  // namespace logtable::io
