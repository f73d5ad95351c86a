#include "utils/io/writer.hpp"

#include <string>

namespace utils::io {
namespace {

class IoCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "logtable.io"; }
  std::string message(int) const override { return "short write"; }
};

// Constant-initialized, so no static constructor runs at start-up.
constinit const IoCategory kIoCategory;

}  // namespace

std::error_code ShortWrite() { return {1, kIoCategory}; }

std::error_code WriteExactly(Writer& w, std::string_view bytes) {
  const WriteResult r = w.Write(bytes);
  if (r.error) return r.error;
  if (r.written < bytes.size()) return ShortWrite();
  return {};
}

}  // namespace utils::io
