// How the POSIX standard output meets signals: SIGPIPE and SIGXFSZ must not
// end the process, the caller's mask must survive, and interrupted or
// partial writes must be finished.

#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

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

// A caller that blocks SIGPIPE gets it pending, as after any write(2), and
// keeps its mask.
TEST(StdoutPosixTest, CallerThatBlocksSigpipeKeepsItsChoice) {
  for (StdoutWriter::Signals mode : kModes) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    const sigset_t before = CurrentMask();

    StdoutRedirect redirect(Sink::kNoReader);
    const WriteResult r = StdoutWriter(mode).Write("x");
    redirect.Finish();

    EXPECT_EQ(r.error, std::make_error_code(std::errc::broken_pipe));
    EXPECT_TRUE(SameMask(CurrentMask(), before));
    EXPECT_TRUE(Pending(SIGPIPE));
    const timespec zero{};
    sigtimedwait(&pipe_only, nullptr, &zero);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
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
