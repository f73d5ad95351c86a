// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Writer is the one interface through which bytes leave the program.
//
// Write(bytes) hands bytes to a sink and returns how many it took and an
// error code. Taking fewer bytes than asked without an error is a short
// write; WriteExactly() turns it into ShortWrite(), the project's own error,
// whose message() is "short write". Operating-system errors keep their own
// code and category (errno in std::generic_category() on POSIX, GetLastError()
// in std::system_category() on Windows).
//
// A writer may keep a buffer in this base: then Write() of bytes that fit
// in the room left is an inline copy, with no virtual call and no error,
// and only bytes that do not fit go to the writer's DoWrite(). A Write()
// of no bytes always goes there too, so that a writer can report a failure
// it keeps whatever the length. A writer without a buffer (standard
// output, the aligner) gets every Write() in its DoWrite(), one call each.
// A sink implements DoWrite():
//
//   class Discard final : public io::Writer {
//     io::WriteResult DoWrite(std::string_view b) override {
//       return {b.size(), {}};
//     }
//   };
//
// WriteGathered(pieces) hands over the pieces joined, as one write. The
// default copies them into the buffer when they fit, else joins them and
// calls DoWrite() once (pieces of no bytes at all, once with no bytes); a
// writer that can take pieces as they are overrides it and saves that copy:
//
//   const std::string_view pieces[] = {"INFO\t", message, "\n"};
//   std::error_code e = io::WriteExactly(out, pieces);
//
// A Writer reports failures as values and never throws. Running out of
// memory is std::errc::not_enough_memory. A writer that passes bytes on
// (the aligner, BufferedWriter) refuses a write or flush into itself made
// while it is passing them on, from the writer below it, with
// ReentrantWrite(), and changes nothing for it.
//
// Any empty view is empty text, one with no data pointer included.

#ifndef LOGTABLE_UTILS_IO_WRITER_HPP_
#define LOGTABLE_UTILS_IO_WRITER_HPP_

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <system_error>

#include "../config.hpp"

namespace logtable::io {

struct [[nodiscard]] WriteResult {
  std::size_t written = 0;  // bytes taken, from the front of what was given
  std::error_code error;    // set when the write failed
};

class LOGTABLE_API Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  virtual ~Writer() = default;

  WriteResult Write(std::string_view bytes) {
    // From 1 to room() bytes; a caller that knows its bytes are not empty
    // (the aligner) pays for one compare.
    if (bytes.size() <= room() && !bytes.empty()) {
      Copy(next_, bytes);
      next_ += bytes.size();
      return {bytes.size(), {}};
    }
    return DoWrite(bytes);
  }

  // written counts bytes of the pieces joined.
  virtual WriteResult WriteGathered(std::span<const std::string_view> pieces);

 protected:
  // Takes bytes that do not fit in the room left: all of them, for a
  // writer without a buffer.
  virtual WriteResult DoWrite(std::string_view bytes) = 0;

  // Write() copies into [next, end) from now on; two null pointers, the
  // state a writer begins in, mean no buffer, and so does no room at all.
  void SetBuffer(char* next, char* end) {
    next_ = next;
    end_ = end;
  }
  // Where the next byte copied goes.
  char* next() const { return next_; }

 private:
  // Copies bytes to `to`: a run of up to 16, the common piece of a table,
  // by two loads and two stores that overlap, with no call; a longer one by
  // memcpy, the plain form, which the short copy once was for all. Through
  // a BufferedWriter the aligner runs 1.04 to 1.08 times as many
  // instructions on tables without it (bench/aligner.sh, against a build
  // with memcpy alone), 0.97 times on plain text lines; the buffered
  // writer's tests copy every size from 0 to 40.
  static void Copy(char* to, std::string_view bytes) {
    const std::size_t n = bytes.size();
    const char* from = bytes.data();
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      CopyTwo<8>(to, from, n);
    } else if (n >= 4) {
      CopyTwo<4>(to, from, n);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  // The first and the last k of the n bytes, k <= n <= 2k.
  template <std::size_t k>
  static void CopyTwo(char* to, const char* from, std::size_t n) {
    char head[k];
    char tail[k];
    std::memcpy(head, from, k);
    std::memcpy(tail, from + n - k, k);
    std::memcpy(to, head, k);
    std::memcpy(to + n - k, tail, k);
  }

  std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }

  char* next_ = nullptr;
  char* end_ = nullptr;
};

// The error for a write that took fewer bytes than asked and reported nothing.
[[nodiscard]] LOGTABLE_API std::error_code ShortWrite();

// The error for a write or flush into a writer from below it while it passes
// bytes on; its message is "write while writing out", and it compares equal
// to std::errc::operation_in_progress.
[[nodiscard]] LOGTABLE_API std::error_code ReentrantWrite();

// The error for an allocation that failed.
[[nodiscard]] LOGTABLE_API std::error_code OutOfMemory();

// The pieces' sizes added up, or SIZE_MAX when that overflows: more than
// memory can hold either way.
LOGTABLE_API std::size_t TotalSize(std::span<const std::string_view> pieces);

// Writes all of bytes (or of the pieces joined) with one call of w.Write()
// (or w.WriteGathered()). Returns the writer's error, ShortWrite() when it
// took less than everything, or success.
[[nodiscard]] LOGTABLE_API std::error_code WriteExactly(Writer& w,
                                                        std::string_view bytes);
[[nodiscard]] LOGTABLE_API std::error_code WriteExactly(
    Writer& w, std::span<const std::string_view> pieces);

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_WRITER_HPP_
