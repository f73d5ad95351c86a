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
// write(2).
//
// Standard output is used as the process received it: never closed, and its
// blocking mode is left alone. The implementation is per platform:
// stdout_posix.cpp or stdout_windows.cpp.

#ifndef LOGTABLE_UTILS_IO_STDOUT_HPP_
#define LOGTABLE_UTILS_IO_STDOUT_HPP_

#include "utils/io/writer.hpp"

namespace logtable::io {

class StdoutWriter final : public Writer {
 public:
  WriteResult Write(std::string_view bytes) override;
};

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_STDOUT_HPP_
