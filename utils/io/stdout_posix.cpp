// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Standard output on POSIX: write(2) on descriptor 1.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "utils/io/stdout.hpp"

namespace logtable::io {
namespace {

// The most one write(2) is asked for; Linux itself stops at 0x7ffff000.
constexpr std::size_t kMaxChunk = 0x40000000;

std::error_code Error(int e) { return {e, std::generic_category()}; }

// The signals a failing write raises, with the errno value it fails with;
// each is the bit of a caller's mask below that its place here gives.
struct Raised {
  int error;
  int sig;
};
constexpr Raised kSignals[] = {{EPIPE, SIGPIPE}, {EFBIG, SIGXFSZ}};

// Blocks both on this thread, so that a failed write returns its error
// instead of ending the process. False if the mask could not be changed;
// caller_mask tells which of them were blocked already.
bool BlockSignals(unsigned& caller_mask) {
  sigset_t set;
  sigset_t old;
  sigemptyset(&set);
  for (const Raised& r : kSignals) sigaddset(&set, r.sig);
  if (pthread_sigmask(SIG_BLOCK, &set, &old) != 0) return false;
  caller_mask = 0;
  for (unsigned i = 0; i < std::size(kSignals); ++i) {
    if (sigismember(&old, kSignals[i].sig) == 1) caller_mask |= 1U << i;
  }
  return true;
}

// Unblocks those of them that the caller does not block itself. Out of
// line: the destructor calls it too, and the compiler copies a virtual
// destructor's body into its deleting destructor, this with it.
[[gnu::noinline]] void RestoreSignals(unsigned caller_mask) {
  sigset_t set;
  sigemptyset(&set);
  for (unsigned i = 0; i < std::size(kSignals); ++i) {
    if ((caller_mask & (1U << i)) == 0) sigaddset(&set, kSignals[i].sig);
  }
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Takes back a signal that a failed write raised while it was blocked.
// Out of line, as WaitWritable() is: their locals would otherwise give
// every write a large frame and the stack protector's check.
[[gnu::noinline]] void TakeBack(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  const timespec zero{};
  while (sigtimedwait(&set, nullptr, &zero) == -1 && errno == EINTR) {
  }
}

// Waits until standard output can take more; for a descriptor that is not
// open, EBADF. A hang-up or an error is left for the next write to report.
[[gnu::noinline]] int WaitWritable() {
  pollfd p{STDOUT_FILENO, POLLOUT, 0};
  while (poll(&p, 1, -1) == -1) {
    if (errno != EINTR) return errno;
  }
  return (p.revents & POLLNVAL) != 0 ? EBADF : 0;
}

// Writes all of bytes, or up to the first failure, and adds what it did
// to r, which comes in clear. The functions here fill in what they return:
// GCC gives one that returns what a call returns the stack protector's
// check. Inline in both its callers, with the first write of a hold out of
// line, so that a write inside one is short (bench/startup.sh, the table's
// ten writes).
[[gnu::always_inline]] inline void WriteAll(WriteResult& r,
                                            std::string_view bytes,
                                            bool blocked,
                                            unsigned caller_mask) {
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
    // A signal the caller blocks itself is the caller's.
    for (unsigned i = 0; blocked && i < std::size(kSignals); ++i) {
      if (kSignals[i].error == e && (caller_mask & (1U << i)) == 0) {
        TakeBack(kSignals[i].sig);
      }
    }
    r.error = Error(e);
    break;
  }
}

// This thread's holds: the kForLifetime writers that keep both signals
// blocked now, and which of them the caller blocked itself before the
// first of those did. While one holds, the block is the writers', not the
// caller's: any writer of the thread takes back what its writes raise
// (unless the caller blocked that signal itself), a kForLifetime writer
// joins the hold, and only the last holder to go gives the mask back.
thread_local unsigned holds = 0;
thread_local unsigned held_caller_mask = 0;

std::atomic<std::uint64_t> threads_numbered{0};

// This thread's number, from 1 on, given on first use: unlike its id or
// the address of its variables, never another thread's once it has ended.
std::uint64_t ThisThread() {
  thread_local const std::uint64_t number =
      threads_numbered.fetch_add(1, std::memory_order_relaxed) + 1;
  return number;
}

// The first write of a hold, or a write with none: blocks the signals, and
// gives them back unless the hold goes on. Out of line, so that the
// writes inside a hold have a small frame: the masks here are 256 bytes,
// and would give each of them the stack protector's check.
[[gnu::noinline]] void WriteBlocking(WriteResult& r, std::string_view bytes,
                                     bool begins_hold,
                                     std::uint64_t& hold_thread) {
  unsigned caller_mask = 0;
  bool blocked = true;
  bool restore = false;
  if (holds > 0) {  // another writer's hold, which this one joins
    hold_thread = ThisThread();
    ++holds;
    caller_mask = held_caller_mask;
  } else {
    blocked = BlockSignals(caller_mask);
    if (blocked && begins_hold) {
      hold_thread = ThisThread();
      holds = 1;
      held_caller_mask = caller_mask;
    } else {
      restore = blocked;
    }
  }
  WriteAll(r, bytes, blocked, caller_mask);
  if (restore) RestoreSignals(caller_mask);
}

// A writer's leaving of the hold of the thread hold_thread: only this
// thread's is counted here. Out of line, so that the deleting destructor
// calls it too, instead of a copy of it with the thread's number.
[[gnu::noinline]] void LeaveHold(std::uint64_t hold_thread) {
  if (hold_thread == ThisThread() && --holds == 0) {
    RestoreSignals(held_caller_mask);
  }
}

}  // namespace

StdoutWriter::StdoutWriter(Signals signals) : signals_(signals) {}

// On another thread than its hold's, it leaves that thread's count and
// this one's alone.
StdoutWriter::~StdoutWriter() {
  if (hold_thread_ != 0) LeaveHold(hold_thread_);
}

WriteResult StdoutWriter::DoWrite(std::string_view bytes) {
  WriteResult r;
  if (bytes.empty()) return r;
  // Whether this write begins the writer's hold, on this thread.
  const bool begins_hold =
      signals_ == Signals::kForLifetime && hold_thread_ == 0;
  if (holds > 0 && !begins_hold) {
    WriteAll(r, bytes, true, held_caller_mask);
  } else {
    WriteBlocking(r, bytes, begins_hold, hold_thread_);
  }
  return r;
}

}  // namespace logtable::io
