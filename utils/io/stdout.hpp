// StdoutWriter writes to the process's standard output, unbuffered.
//
// One Write() is one operating-system write, repeated only to finish a
// partial write or after an interrupted call; a call that takes nothing is
// reported as a short write. Bytes go out exactly as given: no line-ending
// translation on any platform. A closed, missing or read-only standard output
// is an error value, never a crash. So are a reader that has gone away and a
// file-size limit (EPIPE and EFBIG on POSIX): while a StdoutWriter exists,
// SIGPIPE and SIGXFSZ are blocked on the thread that made it, one that a
// write raises is taken back, and the destructor leaves the thread's signal
// mask as it was. A StdoutWriter is used on the thread that made it.
//
// Standard output is used as the process received it and is never closed.
// The implementation is per platform: stdout_posix.cpp or stdout_windows.cpp.

#ifndef LOGTABLE_UTILS_IO_STDOUT_HPP_
#define LOGTABLE_UTILS_IO_STDOUT_HPP_

#include "utils/io/writer.hpp"

namespace utils::io {

class StdoutWriter final : public Writer {
 public:
  StdoutWriter();
  ~StdoutWriter() override;

  WriteResult Write(std::string_view bytes) override;

 private:
  // POSIX: which of SIGPIPE and SIGXFSZ this writer blocked, as bits
  // 1 << signal number; the caller had blocked the others itself.
  unsigned long blocked_ = 0;
};

}  // namespace utils::io

#endif  // LOGTABLE_UTILS_IO_STDOUT_HPP_
