// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/io/writer.hpp"

#include <limits>
#include <string>

#include "utils/io/buffer.hpp"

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

WriteResult Writer::WriteGathered(std::span<const std::string_view> pieces) {
  const std::size_t total = TotalSize(pieces);
  if (total <= room() && total != 0) {  // as in Write()
    for (std::string_view p : pieces) {
      Copy(next_, p);
      next_ += p.size();
    }
    return {total, {}};
  }
  if (total == 0) return DoWrite({});
  if (pieces.size() == 1) return DoWrite(pieces[0]);
  Buffer<char> joined;
  if (!joined.Reserve(total)) return {0, OutOfMemory()};
  for (std::string_view p : pieces) (void)joined.Append(p);  // room is made
  return DoWrite(joined.view());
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
