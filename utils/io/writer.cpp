#include "utils/io/writer.hpp"

#include <string>

namespace utils::io {
namespace {

class IoCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "logtable.io"; }
  std::string message(int) const override { return "short write"; }
};

}  // namespace

std::error_code ShortWrite() {
  // Made on first use, so a run without a short write pays nothing for it.
  static const IoCategory category;
  return {1, category};
}

std::error_code WriteExactly(Writer& w, std::string_view bytes) {
  const WriteResult r = w.Write(bytes);
  if (r.error) return r.error;
  if (r.written < bytes.size()) return ShortWrite();
  return {};
}

}  // namespace utils::io
