// Writer is the one interface through which bytes leave the program.
//
// Write(bytes) hands bytes to a sink and returns how many it took and an
// error code. Taking fewer bytes than asked without an error is a short
// write; WriteExactly() turns it into ShortWrite(), the project's own error,
// whose message() is "short write". Operating-system errors keep their own
// code and category (errno in std::generic_category() on POSIX, GetLastError()
// in std::system_category() on Windows).
//
// A Writer reports failures as values and never throws.

#ifndef LOGTABLE_UTILS_IO_WRITER_HPP_
#define LOGTABLE_UTILS_IO_WRITER_HPP_

#include <cstddef>
#include <string_view>
#include <system_error>

namespace utils::io {

struct WriteResult {
  std::size_t written = 0;  // bytes taken, from the front of what was given
  std::error_code error;    // set when the write failed
};

class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  virtual ~Writer() = default;

  virtual WriteResult Write(std::string_view bytes) = 0;
};

// The error for a write that took fewer bytes than asked and reported nothing.
std::error_code ShortWrite();

// Writes all of bytes with one call of w.Write(). Returns the writer's error,
// ShortWrite() when it took less than everything, or success.
std::error_code WriteExactly(Writer& w, std::string_view bytes);

}  // namespace utils::io

#endif  // LOGTABLE_UTILS_IO_WRITER_HPP_
