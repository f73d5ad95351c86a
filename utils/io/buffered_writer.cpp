#include "utils/io/buffered_writer.hpp"

namespace logtable::io {

BufferedWriter::BufferedWriter(Writer& out, std::size_t capacity)
    : out_(out), capacity_(capacity) {}

// Only bytes that do not fit in the room left come here.
WriteResult BufferedWriter::DoWrite(std::string_view bytes) {
  if (std::error_code e = Flush()) return {0, e};
  if (bytes.size() >= capacity_) return out_.Write(bytes);
  // Without room for a buffer, the bytes go straight through.
  if (!buffer_.Reserve(capacity_)) return out_.Write(bytes);
  SetBuffer(buffer_.data(), buffer_.data() + capacity_);
  return Write(bytes);  // they fit now
}

std::error_code BufferedWriter::Flush() {
  if (buffer_.capacity() == 0) return {};
  const std::string_view held(
      buffer_.data(), static_cast<std::size_t>(next() - buffer_.data()));
  SetBuffer(buffer_.data(), buffer_.data() + capacity_);
  if (held.empty()) return {};
  return WriteExactly(out_, held);
}

}  // namespace logtable::io
