// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/column_aligner.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "utils/text/block_walk.hpp"
#include "utils/text/line_scan.hpp"
#include "utils/text/slice.hpp"

namespace logtable::text {
namespace {

using namespace std::literals;

// The longest padding run that goes out in one write.
constexpr std::size_t kMaxPadRun = 64 << 10;

// The padding runs up to this long need no heap.
constexpr std::size_t kFirstPadding = 64;

// What an emptied aligner keeps of each buffer: more, which only a large
// table needed, is given back.
constexpr std::size_t kKeptCapacity = 4 << 10;

constexpr std::size_t kMaxSize = std::numeric_limits<std::size_t>::max();

// More bytes than any object can have.
constexpr std::size_t kMaxBytes =
    static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());

// a + b, or the largest size when that overflows.
std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
  return a > kMaxSize - b ? kMaxSize : a + b;
}

// The width of a cell of that many characters alone in its block. It
// saturates, so that a width is never less than the cell it holds, whatever
// the settings.
std::size_t WidthOf(const AlignerSettings& settings, std::size_t characters) {
  return std::max(settings.min_width,
                  SaturatingAdd(characters, settings.padding));
}

// Whether the line that runs to the end of pieces[p] ends right there: the
// next piece with a byte in it begins with a line feed. If so, p becomes
// that piece.
bool EndsInNextPiece(std::span<const std::string_view> pieces, std::size_t& p) {
  for (std::size_t q = p + 1; q < pieces.size(); ++q) {
    if (pieces[q].empty()) continue;
    if (pieces[q].front() != '\n') return false;
    p = q;
    return true;
  }
  return false;
}

}  // namespace

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings)
    : out_(out), settings_(settings) {
  (void)pad_.Assign(kFirstPadding, settings.pad_char);  // fits inside
}

// Taking text: lines with a tab are held, a finished line without one
// writes out what is held and goes out itself.

io::WriteResult ColumnAligner::DoWrite(std::string_view bytes) {
  return WriteGathered(std::span(&bytes, 1));
}

io::WriteResult ColumnAligner::WriteGathered(
    std::span<const std::string_view> pieces) {
  if (writing_) return {0, io::ReentrantWrite()};
  if (error_) return {0, error_};
  // More than memory can hold: none of it can be taken.
  const std::size_t total = io::TotalSize(pieces);
  if (total > kMaxBytes) return {0, Fail(io::OutOfMemory())};
  io::WriteResult r;
  writing_ = true;
  if (std::error_code e = Take(pieces, total, r.written)) r.error = Fail(e);
  writing_ = false;
  return r;
}

// Takes the pieces, of total bytes, line by line; taken counts what was
// taken, all of it unless a failure stopped it.
std::error_code ColumnAligner::Take(std::span<const std::string_view> pieces,
                                    std::size_t total, std::size_t& taken) {
  Place place{pieces, total, text_.size()};
  std::error_code e;
  while (!e && place.piece < pieces.size()) {
    if (place.bytes().empty()) {  // which may have no data to scan
      place.Next();
    } else {
      e = open_ ? GoOn(place) : TakeLines(place);
    }
  }
  taken = e ? place.taken() : place.total;
  return e;
}

// The unfinished line held goes on at the start of this piece: up to its
// line feed, or through the piece. A finished line without a tab writes
// out all that is held, itself included.
std::error_code ColumnAligner::GoOn(Place& place) {
  const std::string_view piece = place.bytes();
  // The plain scanner: this line's cells are read from the held text, so
  // its bits are not needed, and a piece costs one search.
  const scan::Line l = scan::plain::Scanner(piece).ScanLine(place.at);
  const bool ends = l.end < piece.size();
  const std::size_t stop = ends ? l.end + 1 : piece.size();
  if (!Hold(Slice(piece, place.at, stop), place.slack(stop))) {
    return io::OutOfMemory();
  }
  place.at = stop;
  open_tabs_ += l.tabs;
  if (!ends) {
    place.Next();
    return {};
  }
  open_ = false;
  const std::size_t tabs = std::exchange(open_tabs_, 0);
  EndLine(tabs);
  return tabs > 0 ? std::error_code() : WriteOut();
}

// Takes the lines of this piece from a line's start on. The whole lines
// with a tab that follow each other are held together, with one copy; a
// line without one goes straight out; a line the piece ends inside is
// held, unless it has no tab and its line feed begins the next piece with
// a byte in it.
std::error_code ColumnAligner::TakeLines(Place& place) {
  const std::string_view piece = place.bytes();
  scan::Scanner lines(piece);
  std::size_t& at = place.at;
  std::size_t batch = at;  // the lines from here to at have a tab
  // Holds them; on failure, taking stops before them.
  const auto hold_batch = [&] {
    if (Hold(Slice(piece, batch, at), place.slack(at))) return true;
    at = batch;
    return false;
  };
  while (at < piece.size()) {
    const scan::Line l = lines.ScanLine(at);
    const bool ends = l.end < piece.size();
    if (l.tabs > 0 && ends) {
      EndLine(l.tabs);
      at = l.end + 1;
      continue;
    }
    std::size_t lf_piece = place.piece;
    if (l.tabs > 0 || !(ends || EndsInNextPiece(place.pieces, lf_piece))) {
      // The piece ends inside this line, which is held.
      open_ = true;
      open_tabs_ = l.tabs;
      at = piece.size();
      break;
    }
    if (!hold_batch()) return io::OutOfMemory();
    const std::string_view line = Slice(piece, at, l.end);
    // Taking goes on after the line feed, in this piece or a later one.
    while (place.piece < lf_piece) place.Next();
    at = batch = ends ? l.end + 1 : 1;
    if (!WriteTablessLine(line)) return TakeWriteError();
    if (!ends) return {};
  }
  if (!hold_batch()) return io::OutOfMemory();
  place.Next();
  return {};
}

// The blocks of two lines or more that the last finished line starts, given
// that the line below it has tabs column cells: those of its columns that
// the line below reaches and the line above does not.
inline std::size_t ColumnAligner::BlocksStartedAbove(std::size_t tabs) const {
  const std::size_t reach = std::min(last_, tabs);
  return reach > above_ ? reach - above_ : 0;
}

// Counts the blocks that the last finished line starts, now that the line
// below it has finished with tabs column cells.
inline void ColumnAligner::EndLine(std::size_t tabs) {
  blocks_ += BlocksStartedAbove(tabs);
  above_ = last_;
  last_ = tabs;
}

// Copies bytes to the held text. Growing, the room doubles, so that many
// small writes take linear time, but it never grows past slack beyond what
// these bytes need (Place::slack(): what is held before this write, or
// what the write could still add): one large write is held in room of its
// own size.
inline bool ColumnAligner::Hold(std::string_view bytes, std::size_t slack) {
  if (bytes.empty()) return true;
  if (bytes.size() > text_.capacity() - text_.size()) {
    const std::size_t need = text_.size() + bytes.size();
    const std::size_t most = need + slack;
    const std::size_t doubled = 2 * text_.capacity();
    if (!text_.Reserve(std::max(need, std::min(doubled, most)))) return false;
  }
  (void)text_.Append(bytes);  // the room is there
  return true;
}

// The one place a line without a tab goes straight out, after all that is
// held, from the caller's bytes. False, with the failure kept for
// TakeWriteError(), when a write fails.
inline bool ColumnAligner::WriteTablessLine(std::string_view line) {
  if (!text_.empty()) {
    if (std::error_code e = WriteOut()) {
      write_error_ = e;
      return false;
    }
  }
  return Emit(out_, line) && Emit(out_, "\n"sv);
}

std::error_code ColumnAligner::Flush() {
  if (writing_) return io::ReentrantWrite();
  if (error_) {
    const std::error_code e = error_;
    error_.clear();
    return e;
  }
  writing_ = true;
  const std::error_code e = WriteOut();
  writing_ = false;
  return e;
}

std::error_code ColumnAligner::Fail(std::error_code e) {
  Clear();
  error_ = e;
  return e;
}

// The one place the aligner is emptied. A buffer that only a large table
// needed is given back.
void ColumnAligner::Clear() {
  text_.Clear();
  open_ = false;
  open_tabs_ = above_ = last_ = blocks_ = 0;
  if (text_.capacity() > kKeptCapacity) text_.Release();
  if (pad_.capacity() > kKeptCapacity) pad_.Release();
  if (widths_.capacity() * sizeof(std::size_t) > kKeptCapacity) {
    widths_.Release();
  }
}

// Writing out: at a line without a tab, or at Flush(), measure the blocks
// of what is held, then write its lines.

// Writes out the held text and empties the aligner, whatever happens.
std::error_code ColumnAligner::WriteOut() {
  // The unfinished last line is the line below the last finished one.
  const std::size_t blocks =
      blocks_ + (open_ ? BlocksStartedAbove(open_tabs_) : 0);
  std::error_code e;
  if (!WriteLines(text_.view(), blocks)) e = TakeWriteError();
  Clear();
  return e;
}

// Measures the blocks of two lines or more, then writes the lines: two
// walks down the text. False, with the failure kept for TakeWriteError(),
// when a write fails or memory runs out.
bool ColumnAligner::WriteLines(std::string_view text, std::size_t blocks) {
  if (!widths_.Assign(blocks, 0)) {
    write_error_ = io::OutOfMemory();
    return false;
  }
  BlockWalk walk(text);
  if (!Measure(walk, text)) {
    write_error_ = io::OutOfMemory();
    return false;
  }
  assert(walk.blocks() == blocks && "the blocks counted while taking lines");
  walk.Restart();
  return WriteBlocks(walk, text);
}

// Widens each numbered block to its cells; false when memory runs out.
// The loops of both walks keep what they use in locals: each byte written
// through out_ could otherwise be a write to any member, which the
// compiler would have to load again.
bool ColumnAligner::Measure(BlockWalk& walk, std::string_view text) {
  const AlignerSettings s = settings_;
  std::size_t* const widths = widths_.data();
  BlockWalk::Line line;
  while (walk.NextLine(line)) {
    BlockWalk::Numbers numbers = walk.numbers();
    scan::Cells cells(text, line.begin, line.scan);
    for (std::size_t k = 0; k < line.in_blocks; ++k) {
      const Cell cell = CellOf(text, cells.Next());
      std::size_t& width = widths[numbers.Of(k)];
      width = std::max(width, WidthOf(s, cell.characters));
    }
  }
  return !walk.failed();
}

// Writes the lines, each cell padded to its block's width.
bool ColumnAligner::WriteBlocks(BlockWalk& walk, std::string_view text) {
  const AlignerSettings s = settings_;
  const std::size_t* const widths = widths_.data();
  io::Writer& out = out_;
  BlockWalk::Line line;
  while (walk.NextLine(line)) {
    BlockWalk::Numbers numbers = walk.numbers();
    scan::Cells cells(text, line.begin, line.scan);
    for (std::size_t k = 0; k < line.columns; ++k) {
      const Cell cell = CellOf(text, cells.Next());
      const std::size_t width = k < line.in_blocks
                                    ? widths[numbers.Of(k)]
                                    : WidthOf(s, cell.characters);
      // A block is at least as wide as each of its cells plus padding.
      assert(width >= cell.characters);
      if (k > 0 && s.bars && !Emit(out, "|"sv)) return false;
      if (!Emit(out, cell.text) || !EmitPadding(width - cell.characters)) {
        return false;
      }
    }
    if (line.columns > 0 && s.bars && !Emit(out, "|"sv)) return false;
    if (!Emit(out, Slice(text, cells.at(), line.end))) return false;
    if (line.ended && !Emit(out, "\n"sv)) return false;
  }
  return true;
}

// One write to out: false, with the failure kept for TakeWriteError(),
// when it fails or falls short. On the way of every byte written out, so
// it keeps success free of any error_code: into a buffered writer with
// room, it is an inline copy.
inline bool ColumnAligner::Emit(io::Writer& out, std::string_view bytes) {
  if (bytes.empty()) return true;
  const io::WriteResult r = out.Write(bytes);
  if (!r.error && r.written >= bytes.size()) return true;
  return Failed(r.error);
}

// Keeps the failure of a write, or ShortWrite() for none: out of the loops.
bool ColumnAligner::Failed(std::error_code e) {
  write_error_ = e ? e : io::ShortWrite();
  return false;
}

// Most runs are no longer than one written before; pad_ begins with 64.
inline bool ColumnAligner::EmitPadding(std::size_t n) {
  if (n <= pad_.size()) return Emit(out_, Slice(pad_.view(), 0, n));
  while (n > 0) {
    const std::size_t run = std::min(n, kMaxPadRun);
    if (pad_.size() < run && !pad_.Assign(run, settings_.pad_char)) {
      write_error_ = io::OutOfMemory();
      return false;
    }
    if (!Emit(out_, Slice(pad_.view(), 0, run))) return false;
    n -= run;
  }
  return true;
}

std::error_code ColumnAligner::TakeWriteError() {
  return std::exchange(write_error_, {});
}

}  // namespace logtable::text
