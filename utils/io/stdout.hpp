// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// StdoutWriter writes to the process's standard output, unbuffered.
//
// One Write() is one operating-system write, repeated only to finish a
// partial write, after an interrupted call, or once a standard output that
// said it would block can take more; a call that takes nothing is reported
// as a short write. Bytes go out exactly as given: no line-ending
// translation on any platform. A closed, missing or read-only standard
// output is an error value, never a crash. So are a reader that has gone
// away and a file-size limit (EPIPE and EFBIG on POSIX): SIGPIPE and SIGXFSZ
// are blocked on the calling thread for the length of a Write(), one that
// the write raises is taken back, and the thread's signal mask is left as
// it was. A signal the caller blocks itself stays pending, as after any
// write(2). A writer made with Signals::kForLifetime keeps them blocked
// from its first Write() until it is destroyed instead, which saves two
// system calls a write to a table of many small writes. Writers nest:
// while one holds the signals, every writer of the thread takes back what
// its writes raise, and the mask comes back when the last holder goes, in
// whatever order they go. A hold is the thread's it began on, since a mask
// is: the writer's writes on other threads block for each write, and a
// writer destroyed on another thread gives nothing back, so that the
// signals stay blocked on the first one (whose writers go on taking back
// what they raise) and no other thread's holds are touched.
// A process forked during a hold starts with both signals blocked, and so
// does a program it runs: fork when no writer holds, or unblock them in
// the child (posix_spawnattr_setsigmask() before posix_spawn(), or
// pthread_sigmask() before exec).
//
//   io::StdoutWriter out(io::StdoutWriter::Signals::kForLifetime);
//   text::ColumnAligner aligner(out, settings);
//   ...                                  // many writes, SIGPIPE blocked
//   std::error_code e = aligner.Flush();  // the mask is back once out goes
//
// Standard output is used as the process received it: never closed, and its
// blocking mode is left alone. The implementation is per platform:
// stdout_posix.cpp or stdout_windows.cpp.

#ifndef LOGTABLE_UTILS_IO_STDOUT_HPP_
#define LOGTABLE_UTILS_IO_STDOUT_HPP_

#include <cstdint>

#include "../config.hpp"
#include "writer.hpp"

namespace logtable::io {

class LOGTABLE_API StdoutWriter final : public Writer {
 public:
  // How long SIGPIPE and SIGXFSZ stay blocked; Windows has neither.
  enum class Signals { kPerWrite, kForLifetime };

  explicit StdoutWriter(Signals signals = Signals::kPerWrite);
  ~StdoutWriter() override;

 private:
  WriteResult DoWrite(std::string_view bytes) override;

  const Signals signals_;
  // The thread whose holds this writer is one of, since a Write(), by the
  // number stdout_posix.cpp gives it; 0 for none.
  std::uint64_t hold_thread_ = 0;
};

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_STDOUT_HPP_
