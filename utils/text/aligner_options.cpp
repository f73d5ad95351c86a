// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's options, chosen once, when an aligner with one on is made:
// the scanner that measures its cells as they ask (line_scan.hpp, each set
// of them a scanner of its own) and the layout of its cells (cell_layout.hpp),
// over the two passes of aligner_paths.hpp. No program whose options are all
// off links this unit.

#include "utils/text/aligner_paths.hpp"
#include "utils/text/column_aligner.hpp"
#include "utils/text/line_scan.hpp"

namespace logtable::text {
namespace {

// The scanner of an aligner whose options lay cells out otherwise and
// measure them as the main path does: a type of its own, so that the main
// path's code has no layout but its own.
struct LayoutScanner : scan::Scanner {
  using scan::Scanner::Scanner;
};

}  // namespace

// The take, measure and write-out of every text, read by Scanner.
template <class Scanner>
const ColumnAligner::Paths* AlignerCore::PathsOf() {
  static constexpr Paths kPaths{
      [](AlignerCore& a, Place& place) {
        return a.TakeLinesWith<Scanner>(place);
      },
      [](AlignerCore& a) { return a.MeasureOpenLineWith<Scanner>(); },
      [](AlignerCore& a) { return a.WriteOutWith<Scanner>(); },
      &PathsFor,
  };
  return &kPaths;
}

// Out of the way of any program whose options are all off when it is
// compiled: only the constructor's inline test calls this, and the core
// then takes the paths of its settings (PathsFor(), through choose).
const ColumnAligner::Paths* AlignerCore::OptionPaths() {
  return PathsOf<LayoutScanner>();
}

// The paths of an aligner with an option on, chosen once: the scanner
// that measures cells as the options ask, each set of them its own, and
// for each its twin whose trailing cells may be column cells.
template <class Scanner>
const ColumnAligner::Paths* AlignerCore::PathsWithTrailing(
    const AlignerSettings& s) {
  const bool trailing =
      s.right_trailing && (s.right_all || s.right_columns != 0);
  return trailing ? PathsOf<TrailingScanner<Scanner>>() : PathsOf<Scanner>();
}

const ColumnAligner::Paths* AlignerCore::PathsFor(const AlignerSettings& s) {
  using scan::kEscapes;
  using scan::kTerminal;
  const bool terminal = s.width == CellWidth::kTerminal;
  if (s.escapes && terminal) {
    return PathsWithTrailing<scan::OptionScanner<kEscapes | kTerminal>>(s);
  }
  if (s.escapes) return PathsWithTrailing<scan::OptionScanner<kEscapes>>(s);
  if (terminal) return PathsWithTrailing<scan::OptionScanner<kTerminal>>(s);
  return PathsWithTrailing<LayoutScanner>(s);
}

}  // namespace logtable::text
