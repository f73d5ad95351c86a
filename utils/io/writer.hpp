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
// The buffered contract lives in this base, as in LLVM's raw_ostream: a
// writer may give it a buffer, [start, end), of which [start, current) holds
// bytes not handed on yet. Then:
//
//  - Write() of bytes that fit in the room left, [current, end), is an
//    inline copy, with no virtual call and no error. A Write() of no bytes
//    always goes to DoWrite(), so that a writer can report a failure it
//    keeps whatever the length.
//  - A Write() that does not fit fills the room left, hands the full buffer
//    to DoWrite(), and then copies the rest, or hands the rest to DoWrite()
//    as it is when it is at least as large as the whole buffer. If handing
//    the buffer on fails, the write stops there: written counts the bytes
//    of this write that DoWrite() took, and the buffered bytes it did not
//    take are dropped.
//  - Flush() hands what is buffered to DoWrite(), in one call, then calls
//    DoFlush(), which a writer with more to pass on (the aligner)
//    overrides. It returns the first failure, ShortWrite() for bytes not
//    taken; the buffer is empty afterwards either way.
//  - DoWrite() is handed either the buffered bytes, with the buffer's room
//    set to none while it runs (a write into this writer from the writer
//    below then comes to DoWrite() too, and can be refused), or the
//    caller's own bytes, which it must not keep past the call.
//  - SetBuffer() may be called when nothing is buffered: before the first
//    write, or from DoWrite(), whatever it is handed (which is how a
//    writer allocates its buffer on first use); or by a writer that takes
//    what is buffered itself, buffered() and then SetBuffer(), which drops
//    it from the base (the aligner's room).
//  - A writer that buffers hands on what it still holds when it is
//    destroyed, as stdio's fclose() and an ofstream do; a failure then is
//    lost, so call Flush() first to see it.
//  - RoomFor(n) gives a caller that stores bytes itself the room left, at
//    current, when at least n bytes of it are there (null otherwise, and
//    always without a buffer), and Commit(m) takes the first m stored
//    there as written: Write()'s copy, done by the caller (the aligner's
//    cells, stored 16 bytes at a time).
//
// A writer without a buffer (standard output; the aligner, until small
// writes give it a room) gets every Write() in its DoWrite(), one call
// each. A sink implements DoWrite():
//
//   class Discard final : public io::Writer {
//     io::WriteResult DoWrite(std::string_view b) override {
//       return {b.size(), {}};
//     }
//   };
//
// WriteGathered(pieces) writes the pieces in order. The default writes them
// one by one, as Write() does, with no heap: into a buffer that is a copy
// each, into a writer without one a DoWrite() each; it stops at the first
// failure or short write, and written counts the bytes taken up to it.
// Pieces of no bytes at all are one write of nothing. A writer that takes
// pieces as they are (the aligner) overrides it:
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
#include <cstdint>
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

  // Inline, with Copy(), however many callers a unit has: the copy is the
  // common case.
  [[gnu::always_inline]] WriteResult Write(std::string_view bytes) {
    // From 1 to room() bytes; a caller that knows its bytes are not empty
    // (the aligner) pays for one compare.
    if (bytes.size() <= room() && !bytes.empty()) {
      Copy(current_, bytes);
      current_ += bytes.size();
      return {bytes.size(), {}};
    }
    // A writer without a buffer gets each write as it is.
    if (start_ == end_) return DoWrite(bytes);
    return WriteSlow(bytes);
  }

  // For a caller that stores its bytes itself: where the next byte goes,
  // when at least n bytes of room are left (null otherwise, and always for
  // a writer without a buffer); Commit(m), m <= n, then takes the first m
  // bytes stored there as written. The bytes past them are the writer's
  // again, whatever was stored there, and so is the room at the next call
  // of any other member.
  //
  //   if (char* to = w.RoomFor(32)) {
  //     std::memcpy(to, cell, 16);  // 16 bytes, of which n are the cell's
  //     w.Commit(n);
  //   }
  char* RoomFor(std::size_t n) { return room() >= n ? current_ : nullptr; }
  void Commit(std::size_t m) { current_ += m; }

  // written counts bytes of the pieces joined.
  virtual WriteResult WriteGathered(std::span<const std::string_view> pieces);

  // Hands what is buffered to DoWrite(), then calls DoFlush().
  [[nodiscard]] std::error_code Flush();

 protected:
  // Takes the buffered bytes, or bytes that do not fit in the room left:
  // all of them, for a writer without a buffer.
  virtual WriteResult DoWrite(std::string_view bytes) = 0;

  // What Flush() does after handing the buffer on; nothing by default.
  [[nodiscard]] virtual std::error_code DoFlush();

  // Writes go into [start, end) from now on; two null pointers, the state a
  // writer begins in, mean no buffer. Only while nothing is buffered.
  void SetBuffer(char* start, char* end) {
    start_ = current_ = start;
    end_ = end;
  }

  // The bytes buffered and not handed on yet.
  std::string_view buffered() const {
    return {start_, static_cast<std::size_t>(current_ - start_)};
  }

  // Copies bytes to `to`: a run of up to 16, the common piece of a table,
  // by two loads and two stores that overlap, with no call; a longer one by
  // memcpy. Below level 1 of LOGTABLE_FAST_PATHS it is memcpy alone, its
  // plain twin. Measured by bench/run.sh: its level0 column is the count
  // of a build at level 0 over one at level 1, by callgrind, on 1 MiB of
  // each shape, the aligner writing through a BufferedWriter; it gains most
  // on lines of tabs and cells of one character. The buffered writer's
  // tests copy every size from 0 to 40; the aligner copies short writes
  // into its held text with it too.
  [[gnu::always_inline]] static void Copy(char* to, std::string_view bytes) {
    const std::size_t n = bytes.size();
    const char* from = bytes.data();
#if LOGTABLE_FAST_PATHS >= 1
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      CopyTwo<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
      CopyTwo<std::uint32_t>(to, from, n);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
#else
    if (n > 0) std::memcpy(to, from, n);
#endif
  }

  // The first and the last k = sizeof(Word) of the n bytes, k <= n <= 2k,
  // in two words (no array, which would bring the stack protector's check
  // into every writer's slow path).
  template <class Word>
  [[gnu::always_inline]] static void CopyTwo(char* to, const char* from,
                                             std::size_t n) {
    constexpr std::size_t k = sizeof(Word);
    Word head;
    Word tail;
    std::memcpy(&head, from, k);
    std::memcpy(&tail, from + n - k, k);
    std::memcpy(to, &head, k);
    std::memcpy(to + n - k, &tail, k);
  }

 private:
  [[nodiscard]] WriteResult WriteSlow(std::string_view bytes);
  [[nodiscard]] LOGTABLE_LOCAL WriteResult HandOnBuffer();

  std::size_t room() const { return static_cast<std::size_t>(end_ - current_); }

  char* start_ = nullptr;
  char* current_ = nullptr;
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
