// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// BufferedWriter is a Writer over another Writer that gathers small writes
// in a buffer of a chosen capacity (64 KiB unless told otherwise) and passes
// them on in large ones: for a big table over standard output, one system
// call per buffer instead of one per cell, padding run and bar.
//
// It is the Writer base's buffer, with its contract (writer.hpp): a small
// write is an inline copy; one that does not fit fills the room left and
// passes the full buffer on in one write; bytes at least as large as the
// buffer then go straight through, uncopied. Flush() passes on what is
// buffered (and not what the writer below buffers: flush that too). Every
// failure of the writer below is returned once, by the call that met it,
// Write() or Flush(), and the bytes it could not take are dropped. If the
// buffer cannot be allocated, writes go straight through, unbuffered.
// Destroying it passes on what is still buffered, and a failure then is
// lost: Flush() first to see it.
//
// While it passes bytes on, it has no room: a Write(), WriteGathered() or
// Flush() that the writer below makes into it then is refused with
// io::ReentrantWrite(), and the bytes being passed on stay as they are.
//
//   io::StdoutWriter out;
//   io::BufferedWriter buffered(out);
//   text::ColumnAligner aligner(buffered, settings);
//   (void)aligner.Write(big_table);    // a failure is kept for Flush()
//   std::error_code e = aligner.Flush();
//   if (std::error_code f = buffered.Flush(); !e) e = f;

#ifndef LOGTABLE_UTILS_IO_BUFFERED_WRITER_HPP_
#define LOGTABLE_UTILS_IO_BUFFERED_WRITER_HPP_

#include <cstddef>
#include <string_view>
#include <system_error>

#include "../config.hpp"
#include "buffer.hpp"
#include "writer.hpp"

namespace logtable::io {

class LOGTABLE_API BufferedWriter final : public Writer {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 << 10;

  // out must outlive it. A capacity of 0 buffers nothing.
  explicit BufferedWriter(Writer& out, std::size_t capacity = kDefaultCapacity);
  ~BufferedWriter() override;

 private:
  WriteResult DoWrite(std::string_view bytes) override;
  std::error_code DoFlush() override;

  Writer& out_;
  const std::size_t capacity_;
  Buffer<char> buffer_;  // allocated by the first write that needs it
  bool passing_on_ = false;
};

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_BUFFERED_WRITER_HPP_
