#include "utils/io/buffered_writer.hpp"

namespace logtable::io {

BufferedWriter::BufferedWriter(Writer& out, std::size_t capacity)
    : out_(out), capacity_(capacity) {}

WriteResult BufferedWriter::Write(std::string_view bytes) {
  if (bytes.size() > capacity_ - buffer_.size()) {
    if (std::error_code e = Flush()) return {0, e};
  }
  if (bytes.size() >= capacity_) return out_.Write(bytes);
  // Without room for a buffer, the bytes go straight through.
  if (!buffer_.Reserve(capacity_)) return out_.Write(bytes);
  (void)buffer_.Append(bytes);  // the room is there
  return {bytes.size(), {}};
}

std::error_code BufferedWriter::Flush() {
  if (buffer_.empty()) return {};
  const std::error_code e = WriteExactly(out_, buffer_.view());
  buffer_.Clear();
  return e;
}

}  // namespace logtable::io
