// Writer is the one interface through which bytes leave the program.
//
// Write(bytes) hands bytes to a sink and returns how many it took and an
// error code. Taking fewer bytes than asked without an error is a short
// write; WriteExactly() turns it into ShortWrite(), the project's own error,
// whose message() is "short write". Operating-system errors keep their own
// code and category (errno in std::generic_category() on POSIX, GetLastError()
// in std::system_category() on Windows).
//
// WriteGathered(pieces) hands over the pieces joined, as one write. The
// default joins them into one buffer and calls Write() once; a writer that
// can take pieces as they are overrides it and saves that copy:
//
//   const std::string_view pieces[] = {"INFO\t", message, "\n"};
//   std::error_code e = io::WriteExactly(out, pieces);
//
// A Writer reports failures as values and never throws. Running out of
// memory is std::errc::not_enough_memory.

#ifndef LOGTABLE_UTILS_IO_WRITER_HPP_
#define LOGTABLE_UTILS_IO_WRITER_HPP_

#include <cstddef>
#include <span>
#include <string_view>
#include <system_error>

namespace logtable::io {

struct [[nodiscard]] WriteResult {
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

  // written counts bytes of the pieces joined.
  virtual WriteResult WriteGathered(std::span<const std::string_view> pieces);
};

// The error for a write that took fewer bytes than asked and reported nothing.
[[nodiscard]] std::error_code ShortWrite();

// The error for an allocation that failed.
[[nodiscard]] std::error_code OutOfMemory();

// The pieces' sizes added up, or SIZE_MAX when that overflows: more than
// memory can hold either way.
std::size_t TotalSize(std::span<const std::string_view> pieces);

// Writes all of bytes (or of the pieces joined) with one call of w.Write()
// (or w.WriteGathered()). Returns the writer's error, ShortWrite() when it
// took less than everything, or success.
[[nodiscard]] std::error_code WriteExactly(Writer& w, std::string_view bytes);
[[nodiscard]] std::error_code WriteExactly(
    Writer& w, std::span<const std::string_view> pieces);

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_WRITER_HPP_
