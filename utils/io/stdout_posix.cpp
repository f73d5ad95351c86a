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

constexpr int kGuarded[] = {SIGPIPE, SIGXFSZ};

constexpr unsigned long Bit(int sig) { return 1UL << sig; }

// The set of the guarded signals whose bits are in bits.
sigset_t SetOf(unsigned long bits) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kGuarded) {
    if (bits & Bit(sig)) sigaddset(&set, sig);
  }
  return set;
}

// The signal a write raises along with error, an errno value, or 0.
int SignalOf(int error) {
  return error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
}

}  // namespace

// SIGPIPE and SIGXFSZ would end the process when a reader has gone (EPIPE)
// or a file-size limit is reached (EFBIG); blocked, they leave the error to
// be returned. A signal the caller already blocks is left alone: the caller
// has chosen what a pending one means.
StdoutWriter::StdoutWriter() {
  const sigset_t set = SetOf(Bit(SIGPIPE) | Bit(SIGXFSZ));
  sigset_t old;
  if (pthread_sigmask(SIG_BLOCK, &set, &old) != 0) return;
  for (int sig : kGuarded) {
    if (sigismember(&old, sig) == 0) blocked_ |= Bit(sig);
  }
}

StdoutWriter::~StdoutWriter() {
  if (blocked_ == 0) return;
  const sigset_t set = SetOf(blocked_);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

WriteResult StdoutWriter::Write(std::string_view bytes) {
  WriteResult r;
  if (bytes.empty()) return r;
  while (r.written < bytes.size()) {
    const std::size_t left = std::min(bytes.size() - r.written, kMaxChunk);
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + r.written, left);
    if (n > 0) {
      r.written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // took nothing and said nothing: a short write
    } else if (errno != EINTR) {
      r.error = LastError();
      const int sig = SignalOf(errno);
      if (sig != 0 && (blocked_ & Bit(sig))) {
        // Blocked by this writer, so a pending one is this write's.
        const sigset_t set = SetOf(Bit(sig));
        const timespec zero{};
        while (sigtimedwait(&set, nullptr, &zero) == -1 && errno == EINTR) {
        }
      }
      break;
    }
  }
  return r;
}

}  // namespace utils::io
