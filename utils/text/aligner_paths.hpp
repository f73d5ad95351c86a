// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's two passes over a scanner: taking lines (TakeLinesWith(),
// Measure()) and writing them out (WriteOutWith(), WriteLine()), templates
// of the scanner that reads the text. column_aligner.cpp makes them for
// the main path, whose options are off, and aligner_options.cpp for each
// set of options, in units of their own, so that neither's code grows the
// other's. Internal to the library, and not installed; column_aligner.cpp
// says how the passes work.

#ifndef LOGTABLE_UTILS_TEXT_ALIGNER_PATHS_HPP_
#define LOGTABLE_UTILS_TEXT_ALIGNER_PATHS_HPP_

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "aligner_core.hpp"
#include "cell_layout.hpp"
#include "line_scan.hpp"
#include "slice.hpp"

namespace logtable::text {

// Whether a scanner is the main path's, whose cells go out with every
// option off (EmitCell() without kLayout).
template <class Scanner>
inline constexpr bool kMainPath = std::is_same_v<Scanner, scan::Scanner>;

// The scanner of an aligner whose trailing cells may be column cells
// (right_trailing, with a column right-aligned, so that its cells go out
// as PlanCell() lays them out): a type of its own over the scanner of its
// other options, so that only its passes test a line's trailing cell.
template <class Base>
struct TrailingScanner : Base {
  using Base::Base;
};

template <class Scanner>
inline constexpr bool kTrailing = false;
template <class Base>
inline constexpr bool kTrailing<TrailingScanner<Base>> = true;

// What the main path reads of the settings, in a copy of its own: small
// enough for registers.
struct AlignerCore::Layout {
  std::size_t min_width;
  std::size_t padding;
  bool bars;
  explicit Layout(const AlignerSettings& s)
      : min_width(s.min_width), padding(s.padding), bars(s.bars) {}
};

// An aligner's take, measure and write-out, each over the scanner of its
// options, and the choice of them for the settings, which the core makes
// when it is made: through this table, so that only a program that sets an
// option links their code.
struct ColumnAligner::Paths {
  std::error_code (*take_lines)(AlignerCore&, AlignerCore::Place&);
  bool (*measure_open_line)(AlignerCore&);
  std::error_code (*write_out)(AlignerCore&);
  const Paths* (*choose)(const AlignerSettings&);
};

template <class Scanner>
Scanner AlignerCore::ScannerOf(std::string_view text, bool well_formed) const {
  return Scanner(text, well_formed, popcount_);
}

template <class Scanner>
bool AlignerCore::MeasureOpenLineWith() {
  open_ = false;
  // Read by itself, so that its masks begin where it does.
  auto line = ScannerOf<Scanner>(Slice(text_.view(), open_at_, text_.size()));
  std::size_t end = 0;
  return Measure(line, line.NextStop(0), 0, open_at_, {}, end);
}

template <class Scanner>
std::error_code AlignerCore::TakeLinesWith(Place& place) {
  const std::string_view piece = place.bytes();
  auto lines = ScannerOf<Scanner>(piece);
  // Where the last line that ends in this piece ends: looked for once, if
  // the masks cannot tell.
  std::size_t ends_before = kUnknown;
  const auto ends = [&] {
    if (ends_before == kUnknown) ends_before = lines.LinesEnd();
    return ends_before;
  };
  std::size_t& at = place.at;
  Pending runs{at, at};
  while (at < piece.size()) {
    const scan::Stop first = lines.NextStop(at);
    if (!first.tab && first.at < piece.size()) {  // a line without a tab
      if (runs.untabbed == at) {
        if (std::error_code e = WriteOutBefore(lines, place, runs)) return e;
      }
      // The lines up to the next tab's have none either.
      at = runs.tabbed = lines.Untabbed(first.at + 1, ends);
      continue;
    }
    if (!WriteUntabbed(place, runs)) return PopWriteError();
    if (!first.tab || !lines.LineFeedFrom(first.at, ends)) {
      return TakeCutLine(lines, place, runs, first.tab);
    }
    // A line with a tab, ended here. Logical offsets: the lines from
    // runs.tabbed on follow the held text.
    std::size_t end = 0;
    if (!Measure(lines, first, at, text_.size() - runs.tabbed,
                 {piece.data() + runs.tabbed}, end)) {
      return io::OutOfMemory();
    }
    at = runs.untabbed = end + 1;
  }
  return EndPiece(place, runs);
}

// All that is held goes out, before the first of the lines without a tab
// that begin at place.at: the held text, with the lines with a tab before
// them held first, or those lines alone when nothing else is, from the
// piece, with the masks its scanner has made.
template <class Scanner>
std::error_code AlignerCore::WriteOutBefore(Scanner& lines, Place& place,
                                            Pending& runs) {
  if (runs.tabbed < place.at && text_.empty()) {
    const std::size_t from = std::exchange(runs.tabbed, place.at);
    return WriteOut(lines, place.bytes(), from, place.at);
  }
  if (!HoldTabbed(place, runs)) return io::OutOfMemory();
  return text_.empty() ? std::error_code() : WriteOut();
}

// The piece ends inside the line at place.at: held, unless it has no tab
// and its line feed begins the next piece with a byte in it; then it goes
// out, after all that is held, and taking goes on after that line feed.
template <class Scanner>
std::error_code AlignerCore::TakeCutLine(Scanner& lines, Place& place,
                                         Pending& runs, bool tab) {
  const std::string_view piece = place.bytes();
  std::size_t lf_piece = place.piece;
  if (!tab && EndsInNextPiece(place.pieces, lf_piece)) {
    if (std::error_code e = WriteOutBefore(lines, place, runs)) return e;
    // Through io::WriteExactly(), a call: the line is seldom cut so.
    if (std::error_code e =
            io::WriteExactly(out_, Slice(piece, place.at, piece.size()))) {
      return e;
    }
    if (!Emit(out_, kLineFeed)) return PopWriteError();
    while (place.piece < lf_piece) place.Next();
    place.at = 1;
    return {};
  }
  open_ = true;
  open_at_ = text_.size() + (place.at - runs.tabbed);
  // The first stop was the piece's end: the line has no tab so far, and is
  // all that is held when that is as much.
  if (!tab) tabless_ = piece.size() - place.at;
  place.at = runs.untabbed = piece.size();
  return EndPiece(place, runs);
}

// Holds the lines with a tab up to place.at; on failure, taking stops
// before them.
inline bool AlignerCore::HoldTabbed(Place& place, Pending& runs) {
  const std::size_t at = place.at;
  if (runs.tabbed == at) return true;
  if (!Hold(Slice(place.bytes(), runs.tabbed, at), place.slack(at))) {
    place.at = runs.tabbed;
    return false;
  }
  runs.tabbed = at;
  return true;
}

// Writes the lines without a tab up to place.at, in one write; on failure,
// taking stops before them.
inline bool AlignerCore::WriteUntabbed(Place& place, Pending& runs) {
  const std::size_t at = place.at;
  if (runs.untabbed < at &&
      !Emit(out_, Slice(place.bytes(), runs.untabbed, at))) {
    place.at = runs.untabbed;
    return false;
  }
  runs.untabbed = at;
  return true;
}

// Measures the line that begins at `from` in what `line` reads (at `offset`
// in the held text), whose first stop is found: each column cell widens its
// block, and the last line's cells that start blocks this one reaches are
// measured again and their blocks numbered. end is where its line feed is, or
// the text's end. False when memory runs out.
template <class Scanner>
inline bool AlignerCore::Measure(Scanner& line, scan::Stop stop,
                                 std::size_t from, std::size_t offset,
                                 Held held, std::size_t& end) {
  const std::size_t above = above_;
  const std::size_t last = last_;
  const std::size_t continued = std::min(above, last);
  BlockNumbers::Reader numbers = numbers_.reader();
  // The last line's cells after its first that starts a block, the one in
  // column `continued`.
  const std::string_view last_cells(held.At(text_, new_cells_),
                                    new_cells_end_ - new_cells_);
  auto again = ScannerOf<Scanner>(last_cells);
  std::size_t again_at = 0;
  BlockWidths& widths = widths_;
  std::size_t k = 0;
  std::size_t at = from;
  std::size_t new_cells = 0;
  std::size_t first_new_width = 0;
  // With right_trailing, the trailing cell as the line's last column cell
  // when it is one.
  bool trailing = false;
  for (; stop.tab ||
         TakeTrailing<Scanner>(k, {held.At(text_, offset + at), stop.at - at},
                               stop, trailing);
       ++k) {
    if (k < continued) {
      if (!widths.Widen(numbers.Of(k), stop.cell_width)) {
        return false;
      }
    } else if (k < last) {
      // The last line's block in this column goes on here.
      std::size_t cell_width = first_new_width_;
      if (k > continued) {
        cell_width = NextCellWidth(again, last_cells, again_at);
      }
      if (!widths.PushBack(std::max(stop.cell_width, cell_width))) {
        return false;
      }
    } else if (k == last) {
      // A trailing cell has no cells after it.
      new_cells = offset + stop.at + (trailing ? 0 : 1);
      first_new_width = stop.cell_width;
    } else if (!trailing) {
      // The rest of the line starts blocks of its own, measured when the
      // line below reaches them, if it does: only its tabs are counted.
      const scan::Rest rest = line.RestOfLine(stop.at + 1);
      k = ColumnCells<Scanner>(k + 1 + rest.tabs);
      stop.at = rest.end;
      break;
    }
    if (trailing) {
      ++k;
      break;
    }
    at = stop.at + 1;
    stop = line.NextStop(at);
  }
  end = stop.at;
  if (!line.well_formed()) well_formed_ = false;
  if (!numbers_.EndLine(above, last, k)) return false;
  assert(widths_.size() == numbers_.next() && "a width for every block");
  above_ = last;
  last_ = k;
  new_cells_ = k > last ? new_cells : 0;
  new_cells_end_ = k > last ? offset + end : 0;
  first_new_width_ = first_new_width;
  return true;
}

// Whether the trailing cell of a line of `tabs` tabs is a column cell,
// the line's last: with right_trailing, when its column is right-aligned.
// Only a TrailingScanner's passes ask.
template <class Scanner>
inline bool AlignerCore::TrailingIsCell(std::size_t tabs) const {
  if constexpr (kTrailing<Scanner>) {
    return tabs > 0 && settings_.Right(tabs);
  } else {
    return false;
  }
}

// The column cells of a line of `tabs` tabs: its trailing cell too when
// that is one.
template <class Scanner>
inline std::size_t AlignerCore::ColumnCells(std::size_t tabs) const {
  return TrailingIsCell<Scanner>(tabs) ? tabs + 1 : tabs;
}

// Whether the stop that ends cell k of a line, no tab, ends the line's
// trailing cell as its last column cell, not taken before (trailing tells
// whether it was): if so, it is taken, and its cell width is that of
// bytes, the cell's.
template <class Scanner>
inline bool AlignerCore::TakeTrailing(std::size_t k, std::string_view bytes,
                                      scan::Stop& stop, bool& trailing) const {
  if (trailing || !TrailingIsCell<Scanner>(k)) return false;
  trailing = true;
  stop.cell_width = Scanner::CellWidthOf(bytes);
  return true;
}

// The cell width of the next cell that `cells` reads in `text`, from `at`,
// which moves past it: a stop that is no tab ends a trailing cell that is a
// column cell, which only a TrailingScanner's passes have.
template <class Scanner>
inline std::size_t AlignerCore::NextCellWidth(Scanner& cells,
                                              std::string_view text,
                                              std::size_t& at) {
  const scan::Stop cell = cells.NextStopApart(at);
  const std::size_t from = std::exchange(at, cell.at + 1);
  if (!kTrailing<Scanner> || cell.tab) return cell.cell_width;
  return Scanner::CellWidthOf(Slice(text, from, cell.at));
}

// Copies bytes to the held text. Growing, the room doubles, so that many
// small writes take linear time, but it never grows past slack beyond what
// these bytes need (Place::slack(): what is held before this write, or
// what the write could still add): one large write is held in room of its
// own size.
inline bool AlignerCore::Hold(std::string_view bytes, std::size_t slack) {
  if (bytes.empty()) return true;
  if (bytes.size() > text_.capacity() - text_.size() &&
      !GrowHeld(bytes.size(), slack)) {
    return false;
  }
  // The room is there: a copy into it, not Append(), which would test for
  // it again.
  std::memcpy(text_.data() + text_.size(), bytes.data(), bytes.size());
  text_.Extend(bytes.size());
  return true;
}

template <class Scanner>
std::error_code AlignerCore::WriteOutWith() {
  auto lines = ScannerOf<Scanner>(text_.view(), well_formed_);
  return WriteOut(lines, text_.view(), 0, text_.size());
}

// The same for the lines measured in [from, end) of what `lines` reads.
template <class Scanner>
std::error_code AlignerCore::WriteOut(Scanner& lines, std::string_view text,
                                      std::size_t from, std::size_t end) {
  numbers_.Clear();  // numbered again, in the same order
  std::error_code e;
  if (!WriteLines(lines, text, from, end)) e = PopWriteError();
  Clear();
  return e;
}

// Writes the lines, each cell padded to its block's width. False, with the
// failure kept for PopWriteError(), when a write fails or memory runs
// out. The loop keeps what it uses in locals: each byte written through
// out_ could otherwise be a write to any member, which the compiler would
// have to load again.
template <class Scanner>
bool AlignerCore::WriteLines(Scanner& lines, std::string_view text,
                             std::size_t from, std::size_t end) {
  std::size_t above = 0;
  // The cells go out as PlanCell() lays them out when an option asks.
  assert((!kTrailing<Scanner> || settings_.WritesOtherwise()) &&
         "trailing cells are laid out");
  if (!kMainPath<Scanner> && settings_.WritesOtherwise()) {
    for (std::size_t at = from; at < end;) {
      if (!WriteLine<true>(lines, text, end, at, above)) return false;
    }
    return true;
  }
  for (std::size_t at = from; at < end;) {
    if (!WriteLine<false>(lines, text, end, at, above)) return false;
  }
  return true;
}

// Writes the line at `at`, below one of `above` column cells, and moves
// both on to the next line; with kLayout, its cells are laid out by
// PlanCell().
template <bool kLayout, class Scanner>
inline bool AlignerCore::WriteLine(Scanner& lines, std::string_view text,
                                   std::size_t end, std::size_t& at,
                                   std::size_t& above) {
  const Layout s(settings_);
  BlockWidths& widths = widths_;
  io::Writer& out = out_;
  BlockNumbers::Reader numbers = numbers_.reader();
  const std::size_t first = numbers_.next();
  std::size_t below = kUnknown;
  std::size_t k = 0;
  // With kLayout, whether a cell went out before on this line: a dropped
  // one does not. Without, any cell before does, which k tells.
  bool cell_out = false;
  scan::Stop stop = lines.NextStop(at);
  // With right_trailing, the trailing cell as the line's last column cell
  // when it is one: nothing follows it, so no bar either.
  bool trailing = false;
  for (; stop.tab ||
         (kLayout &&
          TakeTrailing<Scanner>(k, Slice(text, at, stop.at), stop, trailing));
       ++k) {
    std::size_t widest;  // the cell width of the block's widest cell
    if (k < above) {
      widest = widths[numbers.Of(k)];
    } else {
      if (below == kUnknown) {
        below = ColumnCells<Scanner>(TabsBelow(lines, text, stop.at, end));
      }
      widest = k < below ? widths[first + (k - above)] : stop.cell_width;
    }
    if (!EmitCell<kLayout>(out, s, k, widest, text, at, stop, cell_out)) {
      return false;
    }
    if (trailing) {
      ++k;
      at = stop.at;
      cell_out = false;
      break;
    }
    at = stop.at + 1;
    stop = lines.NextStop(at);
  }
  if (((kLayout ? cell_out : k > 0) && s.bars && !Emit(out, kBar)) ||
      !Emit(out, Slice(text, at, stop.at)) ||
      (stop.at < end && !Emit(out, kLineFeed))) {
    return false;
  }
  if (!numbers_.EndLine(above, k, CountedOrNone(below))) {
    write_error_ = io::OutOfMemory();
    return false;
  }
  above = k;
  at = stop.at + 1;
  return true;
}

// Column cell k of text, from `at` to its stop, in a block whose widest
// cell is widest: the one cell writer. Every option off, the bar, the
// cell, and padding up to the width; with kLayout, as PlanCell() lays it
// out (a stop that is no tab ends a trailing cell), and cell_out tells
// whether a cell went out before on the line (a dropped one does not).
// The cell's bytes are sliced after the bar, so that they are not held
// across its write.
template <bool kLayout>
inline bool AlignerCore::EmitCell(io::Writer& out, const Layout& s,
                                  std::size_t k, std::size_t widest,
                                  std::string_view text, std::size_t at,
                                  scan::Stop stop, bool& cell_out) {
  const std::size_t own = stop.cell_width;
  if constexpr (!kLayout) {
    const std::size_t width = ColumnWidth(s, widest);
    // A block is at least as wide as each of its cells plus padding.
    assert(width >= own);
    if constexpr (kStoreCells) {
      if (StoreCell(out, k > 0 && s.bars, text, at, stop.at, width - own)) {
        return true;
      }
    }
    return (k == 0 || !s.bars || Emit(out, kBar)) &&
           Emit(out, Slice(text, at, stop.at)) && EmitPadding(width - own);
  } else {
    const CellPlan plan =
        PlanCell(settings_, k, widest, own, cell_out, !stop.tab);
    cell_out = cell_out || !plan.dropped;
    return (!plan.bar || Emit(out, kBar)) &&
           (plan.fill == 0 || (plan.fill_char == settings_.pad_char
                                   ? EmitPadding(plan.fill)
                                   : EmitRun(kSpaces, plan.fill))) &&
           Emit(out, Slice(text, at, stop.at)) && EmitPadding(plan.padding);
  }
}

// Level 4 of LOGTABLE_FAST_PATHS (utils/config.hpp): a short cell, its
// bar and its padding stored straight into the room of the writer below
// (Writer::RoomFor()), with one test of the room and no choice of a copy
// by their lengths: a store of 16 bytes of the text from the cell's start
// and one of 16 of padding after the cell, each longer than what it
// stores, the rest overwritten by what comes next. False, with nothing
// written, when the writer has no room for that, the cell or the padding
// is 16 bytes or longer, or fewer than 16 of the text are left from the
// cell's start: EmitCell() then emits them one by one, its plain twin, as
// it does every cell through a writer without a buffer. bench/aligner.sh
// measures its gain in instructions (its level3 column: the count of a
// build at level 3 over one at 4), and paired runs of bench_stdout_table
// on 64 MiB of a shape in wall time.
inline bool AlignerCore::StoreCell(io::Writer& out, bool bar,
                                   std::string_view text, std::size_t at,
                                   std::size_t end, std::size_t padding) {
  constexpr std::size_t k16 = 16;
  const std::size_t n = end - at;
  char* to = out.RoomFor(1 + 2 * k16);  // a bar and two stores
  if (to == nullptr || (n | padding) >= k16 || text.size() - at < k16 ||
      pad_.size() < k16) {
    return false;
  }
  *to = kBar[0];  // overwritten by the cell when there is no bar
  to += bar ? 1 : 0;
  std::memcpy(to, text.data() + at, k16);
  std::memcpy(to + n, pad_.data(), k16);
  out.Commit((bar ? 1 : 0) + n + padding);
  return true;
}

// The tabs of the line after the one whose stop is at `at`, before end,
// counted by the scanner that writes them, which keeps the masks of both.
template <class Scanner>
std::size_t AlignerCore::TabsBelow(Scanner& lines, std::string_view text,
                                   std::size_t at, std::size_t end) {
  const void* lf = std::memchr(text.data() + at, '\n', end - at);
  if (lf == nullptr) return 0;
  const auto below =
      static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
  return below < end ? lines.TabsOfLine(below) : 0;
}

// One write to out: false, with the failure kept for PopWriteError(),
// when it fails or falls short. On the way of every byte written out, so
// it keeps success free of any error_code: into a buffered writer with
// room, it is an inline copy.
inline bool AlignerCore::Emit(io::Writer& out, std::string_view bytes) {
  if (bytes.empty()) return true;
  const io::WriteResult r = out.Write(bytes);
  if (!r.error && r.written >= bytes.size()) return true;
  return Failed(r.error);
}

// n bytes of pad_char. Most runs are no longer than one written before;
// pad_ begins with 64.
inline bool AlignerCore::EmitPadding(std::size_t n) {
  if (n <= pad_.size()) return Emit(out_, Slice(pad_.view(), 0, n));
  return EmitLongPadding(n);
}

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_ALIGNER_PATHS_HPP_
