// Peak heap memory of the table printer beyond the message itself, for a
// 64 MiB message of each shape, as a multiple of the message's size.
// Counts every operator new; output goes to a Writer that keeps nothing.

#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/messages.hpp"
#include "utils/system/log_model.hpp"

namespace {

std::size_t live = 0;
std::size_t peak = 0;

// Each block carries its size in front of it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

class NullWriter final : public utils::io::Writer {
 public:
  utils::io::WriteResult Write(std::string_view bytes) override {
    return {bytes.size(), {}};
  }
};

}  // namespace

void* operator new(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (p == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(p) = n;
  live += n;
  if (live > peak) peak = live;
  return p + kHeader;
}

void operator delete(void* q) noexcept {
  if (q == nullptr) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  live -= *reinterpret_cast<std::size_t*>(p);
  std::free(p);
}

void operator delete(void* q, std::size_t) noexcept { operator delete(q); }

int main() {
  const std::size_t size = 64 * logtable_bench::kMiB;
  std::printf("peak heap beyond a 64 MiB message (goal: at most 2.00x)\n");
  for (const auto& shape : logtable_bench::Shapes()) {
    const auto lm = utils::system::NewLogModel(shape.make(size));
    NullWriter out;
    peak = live;
    const std::size_t before = live;
    (void)utils::system::WriteTable(lm, out);
    const double mib = static_cast<double>(peak - before) / (1 << 20);
    std::printf("  %-10s %8.1f MiB  %5.2fx\n", shape.name, mib, mib / 64);
  }
}
