#include "utils/text/format.hpp"

#include <algorithm>

#include "utils/io/buffer.hpp"
#include "utils/text/slice.hpp"

namespace logtable::text {
namespace {

// Formats with up to this many pieces, the common ones, keep them on the
// stack.
constexpr std::size_t kFewPieces = 8;

// Each "%" splits off at most two pieces: the text before it and what it
// stands for.
std::size_t MaxPieces(std::string_view format) {
  return 2 * static_cast<std::size_t>(
                 std::count(format.begin(), format.end(), '%')) +
         1;
}

// Cuts format into pieces at each "%s" and "%%", with the arguments in
// place; returns how many it stored. pieces has room for MaxPieces(format).
std::size_t Split(std::string_view format,
                  std::span<const std::string_view> args,
                  std::string_view* pieces) {
  std::size_t n = 0;
  auto add = [&](std::string_view p) {
    if (!p.empty()) pieces[n++] = p;
  };
  auto next = args.begin();
  std::size_t i = 0;  // where the text not yet in a piece begins
  std::size_t from = 0;
  for (std::size_t pct = format.find('%');
       pct != std::string_view::npos && pct + 1 < format.size();
       pct = format.find('%', from)) {
    const char verb = format[pct + 1];
    if (verb == 's' && next != args.end()) {
      add(Slice(format, i, pct));
      add(*next++);
      i = pct + 2;
    } else if (verb == '%') {
      add(Slice(format, i, pct + 1));  // up to and with one "%"
      i = pct + 2;
    }
    // Anything else stays in the text; a "%" right after it is looked at.
    from = verb == 's' || verb == '%' ? pct + 2 : pct + 1;
  }
  add(Slice(format, i, format.size()));
  return n;
}

}  // namespace

std::error_code Fprintf(io::Writer& w, std::string_view format,
                        std::span<const std::string_view> args) {
  const std::size_t most = MaxPieces(format);
  if (most == 1) return io::WriteExactly(w, format);
  if (most <= kFewPieces) {
    std::string_view pieces[kFewPieces];
    return io::WriteExactly(w, std::span(pieces, Split(format, args, pieces)));
  }
  io::Buffer<std::string_view> pieces;
  if (!pieces.Assign(most, {})) return io::OutOfMemory();
  return io::WriteExactly(
      w, std::span(pieces.data(), Split(format, args, pieces.data())));
}

}  // namespace logtable::text
