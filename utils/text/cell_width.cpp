// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/cell_width.hpp"

#include "utils/config.hpp"
#include "utils/text/escape_sequences.hpp"
#include "utils/text/line_scan.hpp"
#include "utils/text/terminal_width.hpp"

namespace logtable::text {
namespace {

#if LOGTABLE_FAST_PATHS >= 2
// Whether text is all ideographs of U+4000-9FFF but U+4DC0-4DFF, each 2
// columns wide: a lead from E4 to E9 and two continuation bytes for each,
// and no E4 B7, the Yijing hexagrams, of 1.
bool AllWideIdeographs(std::string_view text) {
  if (text.empty() || text.size() % 3 != 0) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const unsigned lead = p[i];
    const unsigned second = p[i + 1];
    // Both continuation bytes, 10xxxxxx, at once.
    const unsigned tails = (second ^ 0x80U) | (p[i + 2] ^ 0x80U);
    if (lead - 0xE4U > 5U || tails > 0x3FU ||
        (lead == 0xE4U && second == 0xB7U)) {
      return false;
    }
  }
  return true;
}
#endif

}  // namespace

std::size_t TerminalCellWidth(std::string_view cell) {
#if LOGTABLE_FAST_PATHS >= 2
  // Ideographs alone, as in most CJK cells, told by their lead bytes
  // (bench/options.sh, cjk terminal, built with and without it).
  if (AllWideIdeographs(cell)) return 2 * (cell.size() / 3);
#endif
  return TerminalColumns(cell);
}

std::size_t WidthOutsideEscapes(std::string_view cell, bool terminal) {
  return SumOutsideEscapes(cell, [terminal](std::string_view run) {
    return terminal ? TerminalCellWidth(run) : scan::CountInline(run);
  });
}

}  // namespace logtable::text
