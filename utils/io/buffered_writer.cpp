// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/io/buffered_writer.hpp"

namespace logtable::io {

BufferedWriter::BufferedWriter(Writer& out, std::size_t capacity)
    : out_(out), capacity_(capacity) {}

BufferedWriter::~BufferedWriter() { (void)Flush(); }

// The buffer's bytes, bytes too large for it, and the first write, which
// allocates it; while bytes are passed on, every write, which is refused.
WriteResult BufferedWriter::DoWrite(std::string_view bytes) {
  if (passing_on_) return {0, ReentrantWrite()};
  if (bytes.empty()) return {};
  if (buffer_.capacity() == 0 && bytes.size() < capacity_ &&
      buffer_.Reserve(capacity_)) {
    SetBuffer(buffer_.data(), buffer_.data() + capacity_);
    return Write(bytes);  // they fit now
  }
  // Too large, or without room for a buffer: straight through, with no
  // room while they go, so that a write into this writer from below comes
  // to DoWrite() and is refused.
  char* const start = buffer_.data();
  SetBuffer(start, start);
  passing_on_ = true;
  const WriteResult r = out_.Write(bytes);
  passing_on_ = false;
  if (buffer_.capacity() > 0) SetBuffer(start, start + capacity_);
  return r;
}

std::error_code BufferedWriter::DoFlush() {
  return passing_on_ ? ReentrantWrite() : std::error_code();
}

}  // namespace logtable::io
