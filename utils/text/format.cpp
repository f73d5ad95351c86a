// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/format.hpp"

#include "utils/text/slice.hpp"

namespace logtable::text {
namespace {

// The pieces handed to the writer at once. A format of more pieces goes out
// in several gathered writes, so that memory does not grow with its "%".
constexpr std::size_t kBatch = 16;

// Gathers pieces and hands them on kBatch at a time; after the first
// failure, none.
class Batch {
 public:
  explicit Batch(io::Writer& w) : w_(w) {}

  void Add(std::string_view p) {
    if (p.empty()) return;
    if (n_ == kBatch) Send();
    pieces_[n_++] = p;
  }

  // A batch sent early is always followed by a piece, so the last one is
  // empty only when the text is: then it is the one write, of nothing.
  std::error_code Finish() {
    Send();
    return error_;
  }

 private:
  void Send() {
    if (!error_) error_ = io::WriteExactly(w_, std::span(pieces_, n_));
    n_ = 0;
  }

  io::Writer& w_;
  std::string_view pieces_[kBatch];
  std::size_t n_ = 0;
  std::error_code error_;
};

}  // namespace

std::error_code Fprintf(io::Writer& w, std::string_view format,
                        std::span<const std::string_view> args) {
  std::size_t pct = format.find('%');
  if (pct == std::string_view::npos) return io::WriteExactly(w, format);
  Batch batch(w);
  auto next = args.begin();
  std::size_t i = 0;  // where the text not yet in a piece begins
  for (; pct != std::string_view::npos && pct + 1 < format.size();
       pct = format.find('%', pct)) {
    const char verb = format[pct + 1];
    if (verb == 's' && next != args.end()) {
      batch.Add(Slice(format, i, pct));
      batch.Add(*next++);
      i = pct += 2;
    } else if (verb == '%') {
      batch.Add(Slice(format, i, pct + 1));  // up to and with one "%"
      i = pct += 2;
    } else {
      ++pct;  // stays in the text; a "%" right after it is looked at
    }
  }
  batch.Add(Slice(format, i, format.size()));
  return batch.Finish();
}

}  // namespace logtable::text
