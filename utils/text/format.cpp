#include "utils/text/format.hpp"

namespace utils::text {

std::string Sprintf(std::string_view format,
                    std::span<const std::string_view> args) {
  std::size_t size = format.size();
  for (std::string_view a : args) size += a.size();
  std::string out;
  out.reserve(size);

  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t pct = format.find('%', i);
    if (pct == std::string_view::npos || pct + 1 == format.size()) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, pct - i));
    const char verb = format[pct + 1];
    if (verb == 's' && next != args.end()) {
      out.append(*next++);
    } else if (verb == '%') {
      out.push_back('%');
    } else {
      out.append(format.substr(pct, 2));
    }
    i = pct + 2;
  }
  return out;
}

std::error_code Fprintf(io::Writer& w, std::string_view format,
                        std::span<const std::string_view> args) {
  // With no "%" the text is the format itself.
  if (format.find('%') == std::string_view::npos) {
    return io::WriteExactly(w, format);
  }
  return io::WriteExactly(w, Sprintf(format, args));
}

}  // namespace utils::text
