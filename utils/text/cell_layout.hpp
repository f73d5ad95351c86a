// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// How a column cell goes out, given the width of its block's widest cell
// and its own: a bar, a fill before its text, the text, and padding after
// it, each run one byte repeated. Left-aligned, the padding takes the cell
// to its block's width; right-aligned, the fill does, but for the gap
// between columns, which is padding; with tab stops, the padding is tabs,
// one to each stop, and a right-aligned cell's fill spaces. Internal to the
// aligner.
//
//   AlignerSettings s;  // padding 2, column 0 right-aligned
//   s.padding = 2;
//   s.right_columns = 1;
//   PlanCell(s, 0, 3, 1, false)  // {fill 2 of ' ', padding 2}: "  1  "

#ifndef LOGTABLE_UTILS_TEXT_CELL_LAYOUT_HPP_
#define LOGTABLE_UTILS_TEXT_CELL_LAYOUT_HPP_

#include <algorithm>
#include <cstddef>
#include <limits>

#include "column_aligner.hpp"

namespace logtable::text {

// a + b, or the largest size when that overflows.
constexpr std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  return a > kMax - b ? kMax : a + b;
}

// The width of a block whose widest cell is that wide: it saturates, so
// that a width is never less than the cell it holds, whatever the
// settings. Settings has min_width and padding.
template <class Settings>
constexpr std::size_t ColumnWidth(const Settings& s, std::size_t widest) {
  return std::max(s.min_width, SaturatingAdd(widest, s.padding));
}

struct CellPlan {
  bool dropped = false;  // its block takes no room: its text alone
  bool bar = false;      // "|" before it
  std::size_t fill = 0;  // bytes of fill_char before its text
  char fill_char = ' ';
  std::size_t padding = 0;  // pad_char after its text
};

// w rounded up to a multiple of n, or the largest size when that
// overflows.
constexpr std::size_t RoundUp(std::size_t w, std::size_t n) {
  const std::size_t over = w % n;
  return over == 0 ? w : SaturatingAdd(w, n - over);
}

// Column cell k under the options.
constexpr CellPlan PlanCell(const AlignerSettings& s, std::size_t k,
                            std::size_t widest, std::size_t own,
                            bool after_cell) {
  CellPlan plan;
  // A block that takes no room is dropped: its cells' bytes take none.
  if (s.drop_empty && widest == 0) {
    plan.dropped = true;
    return plan;
  }
  plan.bar = after_cell && s.bars;
  std::size_t width = ColumnWidth(s, widest);
  // With tab stops a column begins at a stop, and a bar takes the column
  // past it: the cell's width counts from the stop, the bar's column
  // included, so that the next column begins at a stop on every line.
  std::size_t used = own;
  if (s.TabStops()) {
    const std::size_t lead = plan.bar ? 1 : 0;
    width = RoundUp(SaturatingAdd(width, lead), s.tab_width);
    used += lead;
  }
  const std::size_t room = width - used;
  if (!s.Right(k)) {
    plan.padding =
        s.TabStops() ? width / s.tab_width - used / s.tab_width : room;
    return plan;
  }
  // Right-aligned: filled up to the cell, then the gap between columns. A
  // tab only reaches a stop, so with tab stops the fill is spaces and the
  // gap one tab.
  if (s.TabStops()) {
    const std::size_t gap = std::min({room, s.padding, s.tab_width});
    plan.fill = room - gap;
    plan.padding = gap == 0 ? 0 : 1;
    return plan;
  }
  const std::size_t gap = std::min(room, s.padding);
  plan.fill = room - gap;
  plan.fill_char = s.pad_char;
  plan.padding = gap;
  return plan;
}

// Column cell k under the options; a trailing one (right_trailing's) ends
// its line, so nothing goes after it, and without width it takes no fill.
constexpr CellPlan PlanCell(const AlignerSettings& s, std::size_t k,
                            std::size_t widest, std::size_t own,
                            bool after_cell, bool trailing) {
  CellPlan plan = PlanCell(s, k, widest, own, after_cell);
  if (trailing) {
    plan.padding = 0;
    if (own == 0) plan.fill = 0;
  }
  return plan;
}

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_CELL_LAYOUT_HPP_
