// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// How the POSIX standard output meets signals: SIGPIPE and SIGXFSZ must not
// end the process, the caller's mask must survive, and interrupted or
// partial writes must be finished.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/os.hpp"
#include "utils/io/stdout.hpp"

namespace logtable::io {
namespace {

using logtable_test::Sink;
using logtable_test::StdoutRedirect;

sigset_t CurrentMask() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return mask;
}

bool Pending(int sig) {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, sig) == 1;
}

bool SameMask(const sigset_t& a, const sigset_t& b) {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&a, sig) != sigismember(&b, sig)) return false;
  }
  return true;
}

// The signal's default action ends the process; reaching the expectations
// at all shows that it did not.
constexpr StdoutWriter::Signals kModes[] = {
    StdoutWriter::Signals::kPerWrite, StdoutWriter::Signals::kForLifetime};

TEST(StdoutPosixTest, ReaderGoneAndSizeLimitAreErrorsNotSignals) {
  for (StdoutWriter::Signals mode : kModes) {
    for (auto [sink, sig] : {std::pair{Sink::kNoReader, SIGPIPE},
                             std::pair{Sink::kSizeLimit, SIGXFSZ}}) {
      SCOPED_TRACE(testing::Message() << logtable_test::NameOf(sink)
                                      << ", mode " << static_cast<int>(mode));
      struct sigaction dfl = {};
      struct sigaction old = {};
      dfl.sa_handler = SIG_DFL;
      sigaction(sig, &dfl, &old);
      const sigset_t before = CurrentMask();

      StdoutRedirect redirect(sink);
      const WriteResult r = StdoutWriter(mode).Write(std::string(64, 'x'));
      redirect.Finish();

      EXPECT_EQ(r.error, logtable_test::ErrorOf(sink));
      EXPECT_TRUE(SameMask(CurrentMask(), before));
      EXPECT_FALSE(Pending(sig));
      sigaction(sig, &old, nullptr);
    }
  }
}

// Writers nested on one thread: per-write and kForLifetime writers inside
// a kForLifetime one, and two that hold at once going in the order they
// came. Each failed write is an error, the signal it raised is taken back
// whoever blocked it, and the mask comes back once the last holder goes;
// a signal left pending would end the test when the mask is given back.
TEST(StdoutPosixTest, NestedWritersLeaveNoSignalPending) {
  using enum StdoutWriter::Signals;
  for (auto [sink, sig] : {std::pair{Sink::kNoReader, SIGPIPE},
                           std::pair{Sink::kSizeLimit, SIGXFSZ}}) {
    SCOPED_TRACE(logtable_test::NameOf(sink));
    struct sigaction dfl = {};
    struct sigaction old = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, &old);
    const sigset_t before = CurrentMask();
    const std::error_code error = logtable_test::ErrorOf(sink);
    const std::string text(64, 'x');

    StdoutRedirect redirect(sink);
    {
      StdoutWriter outer(kForLifetime);
      EXPECT_EQ(outer.Write(text).error, error);
      EXPECT_EQ(StdoutWriter(kPerWrite).Write(text).error, error);
      {
        StdoutWriter inner(kForLifetime);
        EXPECT_EQ(inner.Write(text).error, error);
      }
      EXPECT_FALSE(Pending(sig));
    }
    EXPECT_TRUE(SameMask(CurrentMask(), before));
    {
      std::optional<StdoutWriter> first(kForLifetime);
      StdoutWriter second(kForLifetime);
      EXPECT_EQ(first->Write(text).error, error);
      EXPECT_EQ(second.Write(text).error, error);
      first.reset();
      EXPECT_FALSE(Pending(sig));
      EXPECT_FALSE(SameMask(CurrentMask(), before)) << "the second holds";
    }
    redirect.Finish();
    EXPECT_TRUE(SameMask(CurrentMask(), before));
    EXPECT_FALSE(Pending(sig));
    sigaction(sig, &old, nullptr);
  }
}

// Blocked from the first write on, for every later one, and given back
// when the writer goes; a writer that never writes changes nothing.
TEST(StdoutPosixTest, ForLifetimeHoldsTheSignalsUntilDestroyed) {
  const sigset_t before = CurrentMask();
  StdoutRedirect redirect(Sink::kPipe);
  {
    StdoutWriter out(StdoutWriter::Signals::kForLifetime);
    EXPECT_TRUE(SameMask(CurrentMask(), before));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out.Write("x").written, 1U);
      const sigset_t now = CurrentMask();
      EXPECT_EQ(sigismember(&now, SIGPIPE), 1);
      EXPECT_EQ(sigismember(&now, SIGXFSZ), 1);
    }
  }
  EXPECT_TRUE(SameMask(CurrentMask(), before));
  { StdoutWriter unused(StdoutWriter::Signals::kForLifetime); }
  EXPECT_TRUE(SameMask(CurrentMask(), before));
  redirect.Finish();
}

// A caller that blocks SIGPIPE, or SIGXFSZ alone, gets it pending, as after
// any write(2), and keeps its mask.
TEST(StdoutPosixTest, CallerThatBlocksASignalKeepsItsChoice) {
  const struct {
    int sig;
    Sink sink;
    std::errc error;
  } cases[] = {{SIGPIPE, Sink::kNoReader, std::errc::broken_pipe},
               {SIGXFSZ, Sink::kSizeLimit, std::errc::file_too_large}};
  // More than the size limit's file takes.
  const std::string bytes(2 * logtable_test::kSizeLimitBytes, 'x');
  for (const auto& c : cases) {
    for (StdoutWriter::Signals mode : kModes) {
      SCOPED_TRACE(testing::Message() << "signal " << c.sig << ", mode "
                                      << static_cast<int>(mode));
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, c.sig);
      sigset_t old;
      pthread_sigmask(SIG_BLOCK, &only, &old);
      const sigset_t before = CurrentMask();

      StdoutRedirect redirect(c.sink);
      const WriteResult r = StdoutWriter(mode).Write(bytes);
      redirect.Finish();

      EXPECT_EQ(r.error, std::make_error_code(c.error));
      EXPECT_TRUE(SameMask(CurrentMask(), before));
      EXPECT_TRUE(Pending(c.sig));
      const timespec zero{};
      sigtimedwait(&only, nullptr, &zero);

      // The same from a writer inside another's hold, or joining it.
      {
        StdoutRedirect again(c.sink);
        StdoutWriter holder(StdoutWriter::Signals::kForLifetime);
        (void)holder.Write(bytes);
        sigtimedwait(&only, nullptr, &zero);
        EXPECT_EQ(StdoutWriter(mode).Write(bytes).error,
                  std::make_error_code(c.error));
        again.Finish();
      }
      EXPECT_TRUE(SameMask(CurrentMask(), before));
      EXPECT_TRUE(Pending(c.sig));
      sigtimedwait(&only, nullptr, &zero);
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
  }
}

// Points standard output at a file whose offset is the largest its file
// system allows: a write there fails with EFBIG and, the size limit being
// the file system's and not the process's, raises no SIGXFSZ.
// The process's own file-size limit is raised as far as it goes, since below
// that offset the write would raise SIGXFSZ; where it cannot go that far,
// why is told by skipped().
class AtTheFileSystemsLimit {
 public:
  AtTheFileSystemsLimit() {
    getrlimit(RLIMIT_FSIZE, &limit_);
    char name[] = "/tmp/logtable-limit-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) return;
    unlink(name);
    // The largest offset lseek accepts, found bit by bit from the top.
    off_t offset = 0;
    for (int bit = 62; bit >= 0; --bit) {
      const off_t more = offset | (off_t{1} << bit);
      if (lseek(fd_, more, SEEK_SET) == more) offset = more;
    }
    if (limit_.rlim_max != RLIM_INFINITY &&
        limit_.rlim_max <= static_cast<rlim_t>(offset)) {
      skipped_ = "the hard file-size limit lies below the file system's";
      return;
    }
    const rlimit raised{limit_.rlim_max, limit_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &raised);
    lseek(fd_, offset, SEEK_SET);
    dup2(fd_, STDOUT_FILENO);
  }
  AtTheFileSystemsLimit(const AtTheFileSystemsLimit&) = delete;
  AtTheFileSystemsLimit& operator=(const AtTheFileSystemsLimit&) = delete;
  ~AtTheFileSystemsLimit() {
    if (fd_ >= 0) close(fd_);
    setrlimit(RLIMIT_FSIZE, &limit_);
  }

  const char* skipped() const { return skipped_; }

 private:
  StdoutRedirect redirect_{Sink::kClosed};
  rlimit limit_{};
  int fd_ = -1;
  const char* skipped_ = nullptr;
};

// A failed write that raised no signal: nothing is pending to take back,
// and the error comes back at once.
TEST(StdoutPosixTest, FailureWithoutASignalIsReturned) {
  for (StdoutWriter::Signals mode : kModes) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
    const sigset_t before = CurrentMask();
    WriteResult r;
    {
      AtTheFileSystemsLimit limit;
      if (limit.skipped() != nullptr) GTEST_SKIP() << limit.skipped();
      r = StdoutWriter(mode).Write("x");
    }
    EXPECT_EQ(r.error, std::make_error_code(std::errc::file_too_large))
        << r.error.message();
    EXPECT_EQ(r.written, 0U);
    EXPECT_TRUE(SameMask(CurrentMask(), before));
  }
}

// A hold belongs to the thread it began on. A writer that began one on a
// worker and is destroyed on another thread leaves that thread's count
// alone, and a thread without a hold of its own still takes back what its
// writes raise, in a child process, which a SIGPIPE would end.
TEST(StdoutPosixTest, WriterDestroyedOnAnotherThreadLeavesItsCountAlone) {
  EXPECT_EXIT(
      {
        (void)signal(SIGPIPE, SIG_DFL);
        const sigset_t before = CurrentMask();
        StdoutRedirect redirect(Sink::kNoReader);
        std::optional<StdoutWriter> worker_writer(
            StdoutWriter::Signals::kForLifetime);
        std::thread([&] { (void)worker_writer->Write("x"); }).join();
        worker_writer.reset();
        bool ok = StdoutWriter().Write("x").error == std::errc::broken_pipe;
        ok = ok && SameMask(CurrentMask(), before);
        {
          StdoutWriter held(StdoutWriter::Signals::kForLifetime);
          ok = ok && held.Write("x").error == std::errc::broken_pipe;
        }
        ok = ok && SameMask(CurrentMask(), before) && !Pending(SIGPIPE);
        redirect.Finish();
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^$");
}

// Two threads write, one while it holds the signals and one, started
// before that hold with the signals unblocked, without a hold: each thread
// blocks for itself.
TEST(StdoutPosixTest, ThreadsHoldTheSignalsEachForItself) {
  EXPECT_EXIT(
      {
        (void)signal(SIGPIPE, SIG_DFL);
        StdoutRedirect redirect(Sink::kNoReader);
        std::promise<void> held_now;
        bool other_ok = false;
        std::thread other([&, held = held_now.get_future()] {
          held.wait();
          other_ok = StdoutWriter().Write("x").error == std::errc::broken_pipe;
          StdoutWriter own(StdoutWriter::Signals::kForLifetime);
          other_ok = other_ok && own.Write("x").error == std::errc::broken_pipe;
        });
        StdoutWriter held(StdoutWriter::Signals::kForLifetime);
        bool ok = held.Write("x").error == std::errc::broken_pipe;
        held_now.set_value();
        other.join();
        ok = ok && held.Write("x").error == std::errc::broken_pipe;
        redirect.Finish();
        std::_Exit(ok && other_ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^$");
}

// A SIGPIPE that the caller blocks and has pending before any writer holds
// is still blocked and pending after the last holder goes.
TEST(StdoutPosixTest, CallersPendingSignalOutlivesTheHolds) {
  EXPECT_EXIT(
      {
        (void)signal(SIGPIPE, SIG_DFL);
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
        pthread_kill(pthread_self(), SIGPIPE);
        const sigset_t before = CurrentMask();
        StdoutRedirect redirect(Sink::kPipe);
        {
          StdoutWriter outer(StdoutWriter::Signals::kForLifetime);
          (void)outer.Write("x");
          StdoutWriter inner(StdoutWriter::Signals::kForLifetime);
          (void)inner.Write("y");
        }
        const bool ok = SameMask(CurrentMask(), before) && Pending(SIGPIPE);
        redirect.Finish();
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^$");
}

// A write ends once all its bytes are taken, with no write(2) of nothing
// after them, and a Write() of nothing makes no call at all: on a socket
// of records each would send an empty record.
TEST(StdoutPosixTest, SendsNoEmptyRecord) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
  WriteResult r;
  WriteResult none;
  {
    StdoutRedirect redirect(Sink::kClosed);
    dup2(sv[0], STDOUT_FILENO);
    r = StdoutWriter().Write("abc");
    none = StdoutWriter().Write("");
    close(STDOUT_FILENO);
  }
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.written, 3U);
  EXPECT_FALSE(none.error);
  char buf[8];
  EXPECT_EQ(recv(sv[1], buf, sizeof buf, MSG_DONTWAIT), 3);
  EXPECT_EQ(recv(sv[1], buf, sizeof buf, MSG_DONTWAIT), -1)
      << "an empty record was sent";
  close(sv[0]);
  close(sv[1]);
}

// Writes bytes to standard output, pointed at sink, in a child process in
// which a seccomp filter answers the system calls `calls` without making them:
// each returns 0 if error is 0, else fails with error. Expects Write() to
// return `want`; a write that never ends is ended by SIGALRM. Skips where
// the system takes no filters (qemu's user mode, valgrind).
void ExpectWriteWhereCallsAreAnswered(Sink sink, const std::vector<int>& calls,
                                      std::uint16_t error,
                                      std::string_view bytes,
                                      const WriteResult& want) {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  GTEST_SKIP() << "no seccomp architecture for this machine";
  constexpr std::uint32_t kArch = 0;
#endif
  if (logtable_test::UnderValgrind()) {
    GTEST_SKIP() << "valgrind makes the system calls itself";
  }
  std::vector<sock_filter> code = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  const sock_filter answer =
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error);
  const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  for (const int call : calls) {
    const auto nr = static_cast<std::uint32_t>(call);
    if (call != __NR_write) {
      code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1));
      code.push_back(answer);
      continue;
    }
    // Writes to other descriptors go on: the sanitizers write to pipes
    // to learn whether memory can be read.
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 4));
    // The low half of the descriptor, on a little-endian machine.
    code.push_back(
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 0, 1));
    code.push_back(answer);
    code.push_back(allow);
  }
  code.push_back(allow);
  const sock_fprog filter{static_cast<unsigned short>(code.size()),
                          code.data()};

  enum Outcome { kAsWanted, kOtherCount, kOtherError, kNoFilter };
  StdoutRedirect redirect(sink);
  const pid_t pid = fork();
  if (pid == 0) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
      _exit(kNoFilter);
    }
    alarm(10);
    const WriteResult r = StdoutWriter().Write(bytes);
    _exit(r.written != want.written ? kOtherCount
          : r.error != want.error   ? kOtherError
                                    : kAsWanted);
  }
  int status = 0;
  const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
  redirect.Finish();
  ASSERT_TRUE(waited);
  ASSERT_FALSE(WIFSIGNALED(status))
      << "the write did not end: signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  switch (WEXITSTATUS(status)) {
    case kNoFilter:
      GTEST_SKIP() << "this system takes no seccomp filters";
    case kOtherCount:
      ADD_FAILURE() << "Write() did not say " << want.written << " written";
      break;
    case kOtherError:
      ADD_FAILURE() << "Write() did not fail with " << want.error.message();
      break;
    default:
      break;
  }
}

// write(2) that takes none of a non-empty write, and says no error: a
// short write, not a reason to ask again and again.
TEST(StdoutPosixTest, WriteThatTakesNothingIsAShortWrite) {
  ExpectWriteWhereCallsAreAnswered(Sink::kPipe, {__NR_write}, 0, "Log Type",
                                   {0, {}});
}

// The wait on a full non-blocking pipe fails: the write ends with the
// wait's error, not as a short write and not by writing on.
TEST(StdoutPosixTest, FailingWaitEndsTheWriteWithItsError) {
  std::vector<int> waits = {__NR_ppoll};
#ifdef __NR_poll
  waits.push_back(__NR_poll);
#endif
  // At most PIPE_BUF bytes go into a pipe all at once or not at all.
  ExpectWriteWhereCallsAreAnswered(
      Sink::kNonBlocking, waits, ENOMEM, std::string(PIPE_BUF, 'x'),
      {0, std::make_error_code(std::errc::not_enough_memory)});
}

volatile sig_atomic_t alarms = 0;
void OnAlarm(int /*sig*/) { alarms = alarms + 1; }

// Calls OnAlarm every millisecond on this thread while it lives: the
// handler is installed without SA_RESTART, so a call it interrupts
// returns EINTR or a partial count. Threads started while it lives do not
// get the signal.
class AlarmEveryMillisecond {
 public:
  AlarmEveryMillisecond() {
    struct sigaction on_alarm = {};
    on_alarm.sa_handler = OnAlarm;
    sigaction(SIGALRM, &on_alarm, &old_action_);
    alarms = 0;
    const itimerval every_ms{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every_ms, &old_timer_);
  }
  AlarmEveryMillisecond(const AlarmEveryMillisecond&) = delete;
  AlarmEveryMillisecond& operator=(const AlarmEveryMillisecond&) = delete;
  ~AlarmEveryMillisecond() {
    setitimer(ITIMER_REAL, &old_timer_, nullptr);
    sigaction(SIGALRM, &old_action_, nullptr);
  }

 private:
  struct sigaction old_action_ = {};
  itimerval old_timer_ = {};
};

// Blocks SIGALRM on this thread, and so on the threads it starts, while it
// lives.
class AlarmBlocked {
 public:
  AlarmBlocked() {
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm_only, &old_);
  }
  AlarmBlocked(const AlarmBlocked&) = delete;
  AlarmBlocked& operator=(const AlarmBlocked&) = delete;
  ~AlarmBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// A full non-blocking pipe is waited on until its late reader takes the
// rest; the timer signal interrupting the wait, again and again, must not
// end it.
TEST(StdoutPosixTest, WaitForANonBlockingPipeSurvivesSignals) {
  const std::string bytes(4096, 'x');
  std::optional<StdoutRedirect> redirect;
  {
    AlarmBlocked blocked;  // the late reader must not take the signals
    redirect.emplace(Sink::kNonBlocking);
  }
  WriteResult r;
  int interrupted;
  {
    AlarmEveryMillisecond timer;
    r = StdoutWriter().Write(bytes);
    interrupted = alarms;
  }
  const std::string got = redirect->Finish();
  EXPECT_FALSE(r.error) << r.error.message();
  EXPECT_EQ(r.written, bytes.size());
  EXPECT_TRUE(got == bytes) << "received " << got.size() << " bytes";
  EXPECT_GT(interrupted, 10) << "the wait was hardly interrupted";
}

// A slow reader and a timer signal without SA_RESTART make write(2) return
// early, with part of the bytes or with EINTR; all bytes must still arrive,
// in order, as one successful Write().
TEST(StdoutPosixTest, FinishesInterruptedAndPartialWrites) {
  if (logtable_test::UnderValgrind()) {
    GTEST_SKIP() << "valgrind runs one thread at a time and takes the timer "
                    "signal every millisecond: the 8 MiB did not get through "
                    "in ten minutes";
  }
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string bytes(8 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i % 251);
  }

  std::string got;
  std::optional<std::thread> reader;
  {
    AlarmBlocked blocked;
    reader.emplace([&] {
      char buf[4096];
      ssize_t n;
      while ((n = read(p[0], buf, sizeof buf)) > 0) {
        got.append(buf, static_cast<std::size_t>(n));
        if (got.size() % (64 << 10) == 0) usleep(200);
      }
    });
  }

  WriteResult r;
  {
    AlarmEveryMillisecond timer;
    StdoutRedirect redirect(Sink::kClosed);
    dup2(p[1], STDOUT_FILENO);
    r = StdoutWriter().Write(bytes);
    close(STDOUT_FILENO);
  }
  close(p[1]);
  reader->join();
  close(p[0]);

  EXPECT_FALSE(r.error) << r.error.message();
  EXPECT_EQ(r.written, bytes.size());
  EXPECT_TRUE(got == bytes) << "received " << got.size() << " of "
                            << bytes.size() << " bytes, or out of order";
}

}  // namespace
}  // namespace logtable::io
