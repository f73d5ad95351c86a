// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/io/writer.hpp"

#include <cstddef>
#include <limits>
#include <string>

namespace logtable::io {
namespace {

enum IoError : int { kShortWrite = 1, kReentrantWrite = 2 };

class IoCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "logtable.io"; }
  std::string message(int value) const override {
    return value == kReentrantWrite ? "write while writing out" : "short write";
  }
  std::error_condition default_error_condition(
      int value) const noexcept override {
    if (value == kReentrantWrite) return std::errc::operation_in_progress;
    return {value, *this};
  }
};

// Made on first use, so a run without such an error pays nothing for it.
const IoCategory& Category() {
  static const IoCategory category;
  return category;
}

}  // namespace

std::size_t TotalSize(std::span<const std::string_view> pieces) {
  constexpr std::size_t kMaxSize = std::numeric_limits<std::size_t>::max();
  std::size_t size = 0;
  for (std::string_view p : pieces) {
    if (p.size() > kMaxSize - size) return kMaxSize;
    size += p.size();
  }
  return size;
}

// The pieces one by one, as Write() takes them; no heap.
WriteResult Writer::WriteGathered(std::span<const std::string_view> pieces) {
  const std::size_t total = TotalSize(pieces);
  if (total == 0) return DoWrite({});
  // More than memory can hold: the bytes taken could not be counted.
  if (total >
      static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
    return {0, OutOfMemory()};
  }
  WriteResult all;
  for (std::string_view p : pieces) {
    if (p.empty()) continue;
    const WriteResult r = Write(p);
    all.written += r.written;
    if (r.error || r.written < p.size()) {
      all.error = r.error;
      break;
    }
  }
  return all;
}

std::error_code Writer::Flush() {
  if (current_ != start_) {
    const std::size_t held = buffered().size();
    const WriteResult r = HandOnBuffer();
    if (r.error) return r.error;
    if (r.written < held) return ShortWrite();
  }
  return DoFlush();
}

std::error_code Writer::DoFlush() { return {}; }

// Bytes that do not fit in the room left of a buffer, and writes of
// nothing into one (Write() hands a writer without a buffer its bytes
// itself): fills the room left, and hands the full buffer on.
WriteResult Writer::WriteSlow(std::string_view bytes) {
  if (bytes.empty()) return DoWrite(bytes);
  std::size_t fill = 0;
  if (current_ != start_) {
    const std::size_t held = buffered().size();
    fill = room();
    Copy(current_, std::string_view(bytes.data(), fill));
    current_ = end_;
    const WriteResult r = HandOnBuffer();
    if (r.error || r.written < held + fill) {
      // Of this write's bytes, those the writer below took.
      return {r.written > held ? r.written - held : 0, r.error};
    }
  }
  const std::string_view rest(bytes.data() + fill, bytes.size() - fill);
  // What is as large as the whole buffer goes on as it is.
  if (rest.size() >= static_cast<std::size_t>(end_ - start_)) {
    const WriteResult r = DoWrite(rest);
    return {fill + r.written, r.error};
  }
  return {fill + Write(rest).written, {}};  // it fits now
}

// Hands the buffered bytes to DoWrite() with no room left, so that a write
// into this writer from the writer below comes to DoWrite() as well; the
// buffer is empty afterwards, whatever was taken of it.
WriteResult Writer::HandOnBuffer() {
  char* const start = start_;
  char* const end = end_;
  const std::string_view held = buffered();
  end_ = current_ = start_;
  const WriteResult r = DoWrite(held);
  if (start_ == start) end_ = end;  // unless DoWrite() set a new buffer
  return r;
}

std::error_code ShortWrite() { return {kShortWrite, Category()}; }

std::error_code ReentrantWrite() { return {kReentrantWrite, Category()}; }

std::error_code OutOfMemory() {
  return std::make_error_code(std::errc::not_enough_memory);
}

std::error_code WriteExactly(Writer& w, std::string_view bytes) {
  const WriteResult r = w.Write(bytes);
  if (r.error) return r.error;
  if (r.written < bytes.size()) return ShortWrite();
  return {};
}

std::error_code WriteExactly(Writer& w,
                             std::span<const std::string_view> pieces) {
  const WriteResult r = w.WriteGathered(pieces);
  if (r.error) return r.error;
  if (r.written < TotalSize(pieces)) return ShortWrite();
  return {};
}

}  // namespace logtable::io
