// Peak heap memory of the table printer beyond the message itself, for a
// 64 MiB message of each shape and for two lines of only tabs, against the
// goal: one copy of the table's text and 8 bytes for each column block that
// spans two lines or more, give or take 4 KiB for the printer's own state.
// Counts every operator new; output goes to a Writer that keeps nothing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/messages.hpp"
#include "utils/system/log_model.hpp"

namespace {

std::size_t live = 0;
std::size_t peak = 0;

// Each block carries its size in front of it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

class NullWriter final : public logtable::io::Writer {
 public:
  logtable::io::WriteResult Write(std::string_view bytes) override {
    return {bytes.size(), {}};
  }
};

// What the printer hands its aligner.
std::string TableText(const std::string& message) {
  return "Log Type\tMessage\nINFO\t" + message + "\n";
}

// The column blocks of two lines or more in text, counted from each line's
// tabs: a block starts on line i in each column k that the line above does
// not reach and the line below does.
std::size_t BlocksOfTwoLinesOrMore(const std::string& text) {
  std::vector<std::size_t> tabs(1, 0);
  for (char c : text) {
    if (c == '\t') ++tabs.back();
    if (c == '\n') tabs.push_back(0);
  }
  std::size_t blocks = 0;
  for (std::size_t i = 0; i + 1 < tabs.size(); ++i) {
    const std::size_t above = i == 0 ? 0 : tabs[i - 1];
    const std::size_t reach = std::min(tabs[i], tabs[i + 1]);
    if (reach > above) blocks += reach - above;
  }
  return blocks;
}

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
  std::vector<logtable_bench::Shape> shapes = logtable_bench::Shapes();
  shapes.push_back({"2 x tabs", [](std::size_t n) {
                      return std::string(n / 2, '\t') + "\n" +
                             std::string(n - n / 2 - 1, '\t');
                    }});
  std::printf(
      "peak heap beyond a 64 MiB message, in MiB and in messages\n"
      "(goal: the table's text + 8 bytes per block of two lines or more)\n");
  std::printf("  %-10s %10s %8s %10s %10s %8s\n", "shape", "peak", "x msg",
              "blocks", "goal", "met");
  for (const auto& shape : shapes) {
    const std::string message = shape.make(size);
    const std::string text = TableText(message);
    const std::size_t blocks = BlocksOfTwoLinesOrMore(text);
    const auto lm = logtable::system::NewLogModel(message);
    NullWriter out;
    peak = live;
    const std::size_t before = live;
    (void)logtable::system::WriteTable(lm, out);
    const double mib = 1 << 20;
    const std::size_t used = peak - before;
    const std::size_t goal = text.size() + 8 * blocks + 4096;
    std::printf("  %-10s %10.1f %8.2f %10zu %10.1f %8s\n", shape.name,
                used / mib, used / static_cast<double>(message.size()), blocks,
                goal / mib, used <= goal ? "yes" : "no");
  }
}
