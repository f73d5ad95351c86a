#include "utils/text/format.hpp"

#include <cstring>

namespace utils::text {
namespace {

// Formatted text that surely fits in this many bytes is built on the stack,
// so a short line costs no allocation.
constexpr std::size_t kSmall = 256;

class SmallText {
 public:
  void append(std::string_view s) {
    if (s.empty()) return;
    std::memcpy(bytes_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[kSmall];
  std::size_t size_ = 0;
};

// The formatted text is never longer: each "%s" and "%%" shrinks it.
std::size_t MaxSize(std::string_view format,
                    std::span<const std::string_view> args) {
  std::size_t size = format.size();
  for (std::string_view a : args) size += a.size();
  return size;
}

// Appends the formatted text to out; pct is where the first "%" of format
// is, or npos.
template <typename Text>
void FormatInto(Text& out, std::string_view format, std::size_t pct,
                std::span<const std::string_view> args) {
  auto next = args.begin();
  std::size_t i = 0;
  for (; pct != std::string_view::npos && pct + 1 < format.size();
       pct = format.find('%', i)) {
    out.append(format.substr(i, pct - i));
    const char verb = format[pct + 1];
    if (verb == 's' && next != args.end()) {
      out.append(*next++);
    } else if (verb == '%') {
      out.append("%");
    } else {
      out.append(format.substr(pct, 2));
    }
    i = pct + 2;
  }
  out.append(format.substr(i));
}

}  // namespace

std::string Sprintf(std::string_view format,
                    std::span<const std::string_view> args) {
  std::string out;
  out.reserve(MaxSize(format, args));
  FormatInto(out, format, format.find('%'), args);
  return out;
}

std::error_code Fprintf(io::Writer& w, std::string_view format,
                        std::span<const std::string_view> args) {
  // With no "%" the text is the format itself.
  const std::size_t pct = format.find('%');
  if (pct == std::string_view::npos) return io::WriteExactly(w, format);
  if (MaxSize(format, args) <= kSmall) {
    SmallText text;
    FormatInto(text, format, pct, args);
    return io::WriteExactly(w, text.view());
  }
  return io::WriteExactly(w, Sprintf(format, args));
}

}  // namespace utils::text
