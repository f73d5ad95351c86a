// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/io/buffered_writer.hpp"

namespace logtable::io {

BufferedWriter::BufferedWriter(Writer& out, std::size_t capacity)
    : out_(out), capacity_(capacity) {}

// Only bytes that do not fit in the room left come here, and every write
// while bytes are passed on, when there is none.
WriteResult BufferedWriter::DoWrite(std::string_view bytes) {
  if (passing_on_) return {0, ReentrantWrite()};
  if (bytes.empty()) return {};
  if (std::error_code e = Flush()) return {0, e};
  if (bytes.size() >= capacity_) return PassOn(bytes);
  // Without room for a buffer, the bytes go straight through.
  if (!buffer_.Reserve(capacity_)) return PassOn(bytes);
  SetBuffer(buffer_.data(), buffer_.data() + capacity_);
  return Write(bytes);  // they fit now
}

std::error_code BufferedWriter::Flush() {
  if (passing_on_) return ReentrantWrite();
  // Without a buffer, next() and its data are both null.
  const std::string_view held(
      buffer_.data(), static_cast<std::size_t>(next() - buffer_.data()));
  if (held.empty()) return {};
  const WriteResult r = PassOn(held);
  if (r.error) return r.error;
  if (r.written < held.size()) return ShortWrite();
  return {};
}

// Hands bytes to the writer below with no room left, so that a write into
// this one from there reaches DoWrite(), which refuses it; the buffer is
// empty afterwards, whatever was taken of it.
WriteResult BufferedWriter::PassOn(std::string_view bytes) {
  char* const start = buffer_.data();
  SetBuffer(start, start);
  passing_on_ = true;
  const WriteResult r = out_.Write(bytes);
  passing_on_ = false;
  if (buffer_.capacity() > 0) SetBuffer(start, start + capacity_);
  return r;
}

}  // namespace logtable::io
