// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Peak heap memory of the table printer beyond the message itself, for a
// 64 MiB message of each shape, for two lines of only tabs, and for a line
// feed followed by 64 MiB without a tab, against the goal: one copy of the
// text the aligner holds (the lines with a tab, up to the next line
// without one, which goes straight out) and 8 bytes for each column block
// that spans two lines or more, give or take 12 KiB for the printer's own
// state and malloc's rounding to pages. The last column is what it holds
// over the text and 4 bytes a block, as many as the aligner keeps, with
// the list of its pieces of widths and the room left in the last one.
// Counts every malloc and realloc
// (tests/support/counting_malloc.hpp); output goes to a Writer that keeps
// nothing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/messages.hpp"
#include "tests/support/counting_malloc.hpp"
#include "utils/system/log_model.hpp"

namespace {

using logtable_test::heap::in_use;
using logtable_test::heap::peak;

class NullWriter final : public logtable::io::Writer {
 public:
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    return {bytes.size(), {}};
  }
};

// What the printer hands its aligner.
std::string TableText(const std::string& message) {
  return "Log Type\tMessage\nINFO\t" + message + "\n";
}

// The most text the aligner holds at once: the lines with a tab, which
// it holds until a line without one writes them out.
std::size_t MostHeld(const std::string& text) {
  std::size_t held = 0;
  std::size_t most = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, lf - start);
    held =
        line.find('\t') == std::string_view::npos ? 0 : held + line.size() + 1;
    most = std::max(most, held);
    start = lf + 1;
  }
  return most;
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

int main() {
  const std::size_t size = 64 * logtable_bench::kMiB;
  std::vector<logtable_bench::Shape> shapes = logtable_bench::Shapes();
  shapes.push_back({"2 x tabs", [](std::size_t n) {
                      return std::string(n / 2, '\t') + "\n" +
                             std::string(n - n / 2 - 1, '\t');
                    }});
  // A column block of two lines every three lines (goal: below 1.20 times
  // the text).
  shapes.push_back({"dense", [](std::size_t n) {
                      return logtable_bench::Repeat(
                          "ab\tcd\tef\nab\tcd\tef\nab\tcd\n", n);
                    }});
  shapes.push_back({"lf+plain", [](std::size_t n) {
                      std::string s(n, 'x');
                      s[0] = '\n';
                      return s;
                    }});
  std::printf(
      "peak heap beyond a 64 MiB message, in MiB and in messages\n"
      "(goal: the text held + 8 bytes per block of two lines or more, and\n"
      "at most 12 KiB over it)\n");
  std::printf("  %-10s %10s %8s %10s %10s %10s %6s %10s\n", "shape", "peak",
              "x msg", "blocks", "goal", "over KiB", "met", "over 4 B");
  for (const auto& shape : shapes) {
    const std::string message = shape.make(size);
    const std::string text = TableText(message);
    const std::size_t blocks = BlocksOfTwoLinesOrMore(text);
    const auto lm = logtable::system::NewLogModel(message);
    NullWriter out;
    logtable_test::heap::ResetPeak();
    const std::size_t before = in_use;
    (void)logtable::system::WriteTable(lm, out);
    const double mib = 1 << 20;
    const std::size_t used = peak - before;
    const std::size_t goal = MostHeld(text) + 8 * blocks;
    const double over = (static_cast<double>(used) - goal) / 1024;
    const double over4 =
        (static_cast<double>(used) - (goal - 4 * blocks)) / 1024;
    std::printf("  %-10s %10.1f %8.2f %10zu %10.1f %10.1f %6s %10.1f\n",
                shape.name, used / mib,
                used / static_cast<double>(message.size()), blocks, goal / mib,
                over, over <= 12 ? "yes" : "no", over4);
  }
}
