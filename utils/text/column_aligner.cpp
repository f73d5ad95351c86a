// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// How the aligner works.
//
// Words, each for one idea:
//
//   cell          the text between two stops of a line (tabs, its line
//                 feed, or the text's start and end)
//   column cell   a cell that a tab ends; a line's k-th is in column k
//   trailing cell the text after a line's last tab: never measured, never
//                 padded, unless right_trailing makes it a line's last
//                 column cell (TrailingIsCell())
//   block         a maximal run of adjacent lines that each have a column
//                 cell in column k; its cells share one width
//   cell width    what the scanner counts of a cell (Stop::cell_width):
//                 its code points, or, under the options, its terminal
//                 columns or its code points outside escapes
//   width         the columns a block's cells are padded to: its widest
//                 cell width plus padding, at least min_width
//   padding run   the pad_char written after a cell, up to its width (or
//                 before it, right-aligned); the one run of bytes the
//                 aligner makes (EmitRun())
//
// The two passes, over the lines with a tab held until a line without
// one, or Flush(), ends every block:
//
//   take:      for each line with a tab, as it comes
//                for each column cell k: widen the block of column k that
//                  comes down from the line above, or start one
//                hold the line's bytes
//   write out: for each line held, from the top, numbering the blocks
//                again in the same order
//                for each column cell k: the bar, the cell, the padding
//                  run up to the width of its block
//                the trailing cell and the line feed
//              then the line without a tab, from the caller's bytes
//
// Text comes in pieces, and is taken a line at a time. A line with a tab is
// held, and measured as it is taken: each of its column cells in a block
// from the line above widens that block. Whether a cell that starts a
// block starts one of two lines or more, and so needs a width kept, is
// known only when the line below comes: then the last line's cells that
// start blocks the new line reaches are read again and measured (as it was
// taken, the line's cells past the first of them had their tabs counted,
// no more), a block is numbered for each (block_numbers.hpp), and the
// cell width of its widest cell kept, 4 bytes; the settings make a width
// of them as the block is written. A width is final when its block ends.
//
// A line without a tab ends every block. At its end the lines held are
// written out, one scan down them: each cell with the width of its block,
// or its own; the blocks are numbered again, in the same order, by the
// same code. The numbers a line's new blocks get need to know whether the
// line below reaches them, so that line's tabs are counted then, before
// it is written: only for a line with more tabs than the one above. Then
// the held text is dropped, and the line without a tab goes out from the
// caller's bytes, with the lines after it up to the next tab's line, found
// by searching for that tab. Flush() writes out the rest.
//
// A short write into an unfinished line is a copy into the held text and
// a search for a line feed, and so is a short unfinished line that ends a
// write: the line is measured when it ends, by the short write that ends
// it when that one comes.
//
// The scanner reads the text stop by stop, each tab and line feed, and
// counts cell widths on the way (line_scan.hpp, over the kernel window.hpp
// chooses), as the options ask. The two passes over it are
// aligner_paths.hpp: this unit makes them for the main path, with every
// option off, and aligner_options.cpp for each set of options, chosen
// once, when the aligner is made. One writer writes every cell; with an
// option on, as PlanCell() lays it out (cell_layout.hpp). Below, top to bottom:
// the aligner, taking pieces and lines, then writing out.

#include "utils/text/column_aligner.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "utils/io/pages.hpp"
#include "utils/text/aligner_core.hpp"
#include "utils/text/aligner_paths.hpp"
#include "utils/text/line_scan.hpp"
#include "utils/text/slice.hpp"

namespace logtable::text {

// The main path's scanner, instantiated before any use of it, so that the
// compiler reads its functions first, as it reads a class that is not a
// template. Instantiated where the aligner first uses it, they leave their
// callers with more instructions (bench/aligner.sh, tabline, built with
// and without this line).
template class scan::BasicScanner<scan::Window>;

namespace {

using namespace std::literals;

// The longest padding run that goes out in one write.
constexpr std::size_t kMaxPadRun = 64 << 10;

// The padding runs up to this long need no heap.
constexpr std::size_t kFirstPadding = 64;

// What an emptied aligner keeps of each buffer: more, which only a large
// table needed, is given back.
constexpr std::size_t kKeptCapacity = 4 << 10;

// A write this short that ends no line is copied and searched, no more;
// one this short, byte by byte in one loop.
constexpr std::size_t kShortWrite = 64;
constexpr std::size_t kTinyWrite = 4;

// The room for small writes: made after this many short writes that end
// lines, so that a short table (Print()'s two) never needs it, and this
// large.
#if LOGTABLE_FAST_PATHS >= 3
constexpr std::size_t kRoomAfter = 64;
#endif
constexpr std::size_t kRoom = 4 << 10;

// More bytes than any object can have.
constexpr std::size_t kMaxBytes =
    static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());

// The Writer's inline copy of short pieces, for the held text.
struct WriterCopy : io::Writer {
  using io::Writer::Copy;
};

}  // namespace

bool AlignerCore::EndsInNextPiece(std::span<const std::string_view> pieces,
                                  std::size_t& p) {
  for (std::size_t q = p + 1; q < pieces.size(); ++q) {
    if (pieces[q].empty()) continue;
    if (pieces[q].front() != '\n') return false;
    p = q;
    return true;
  }
  return false;
}

AlignerCore::AlignerCore(ColumnAligner& self, io::Writer& out,
                         const AlignerSettings& settings, const Paths* paths)
    : self_(self),
      out_(out),
      settings_(settings),
      paths_(paths == nullptr ? nullptr : paths->choose(settings)),
      popcount_(scan::Window::HasPopcount()) {
  // The first padding run, filled in the room inside: Assign() would call
  // out to the buffer's growing for room it has.
  static_assert(kFirstPadding <= 64);
  std::memset(pad_.data(), settings.pad_char, kFirstPadding);
  pad_.Extend(kFirstPadding);
}

AlignerCore::~AlignerCore() = default;

// The aligner, a Writer: its state, the core, in the block inside it.

AlignerCore& AlignerCore::Of(ColumnAligner& aligner) {
  return *std::launder(reinterpret_cast<AlignerCore*>(aligner.state_));
}

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings,
                             const Paths* paths) {
  static_assert(sizeof(AlignerCore) <= kStateSize &&
                    alignof(AlignerCore) <= alignof(std::max_align_t),
                "the core fits the block inside the aligner");
  new (state_) AlignerCore(*this, out, settings, paths);
}

ColumnAligner::~ColumnAligner() {
  (void)Flush();
  AlignerCore::Of(*this).~AlignerCore();
}

const ColumnAligner::Paths* ColumnAligner::OptionPaths() {
  return AlignerCore::OptionPaths();
}

io::WriteResult ColumnAligner::DoWrite(std::string_view bytes) {
  return AlignerCore::Of(*this).DoWrite(bytes);
}

io::WriteResult ColumnAligner::WriteGathered(
    std::span<const std::string_view> pieces) {
  return AlignerCore::Of(*this).WriteGathered(pieces);
}

std::error_code ColumnAligner::DoFlush() {
  return AlignerCore::Of(*this).DoFlush();
}

// Taking text.

inline io::WriteResult AlignerCore::DoWrite(std::string_view bytes) {
  // error_ is clear here, and goes back as the success it is: cheaper than
  // making one, which calls into the library.
  if (!writing_ && !error_ && TakeShort(bytes)) return {bytes.size(), error_};
  // Filled in, not returned: a function that returns what a call returns
  // gets the stack protector's check, which would cost the short write
  // above a fifth of what it costs.
  WriteOne(bytes);
  return long_write_;
}

// A short write that ends no line and fits in the room there is: copied
// to the held text, and measured with its line when that ends. False, with
// nothing done, for any other; Take() takes those.
inline bool AlignerCore::TakeShort(std::string_view bytes) {
  const std::size_t n = bytes.size();
  const std::size_t room = text_.capacity() - text_.size();
  if (n - 1 < kTinyWrite) {
    if (n > room) return false;
    // Searched as it is copied to the room: bytes up to a line feed are
    // left there, not taken. The search and the copy below are its plain
    // twin (bench/aligner.sh, words in 1-byte writes, the builds with and
    // without it).
    char* to = text_.data() + text_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\n') return false;
      to[i] = bytes[i];
    }
    TakeIn(n);
    return true;
  }
  if (n - 1 >= kShortWrite || n > room ||
      std::find(bytes.begin(), bytes.end(), '\n') != bytes.end()) {
    return false;
  }
  HoldShort(bytes);
  return true;
}

// Whether n bytes are short and fit in the room there is, for HoldShort().
inline bool AlignerCore::FitsShort(std::size_t n) const {
  return n <= kShortWrite && n <= text_.capacity() - text_.size();
}

// Copies bytes that fit in the room there is to the held line.
inline void AlignerCore::HoldShort(std::string_view bytes) {
  WriterCopy::Copy(text_.data() + text_.size(), bytes);
  TakeIn(bytes.size());
}

// The next n bytes of the room, filled, join the held line, which they
// begin if none is held.
inline void AlignerCore::TakeIn(std::size_t n) {
  if (!open_) {
    open_ = true;
    open_at_ = text_.size();
  }
  text_.Extend(n);
}

io::WriteResult AlignerCore::WriteGathered(
    std::span<const std::string_view> pieces) {
  if (writing_) return {0, io::ReentrantWrite()};
  // The pieces come after what the room holds, and are taken at once.
  if (room_ != nullptr && !TakeRoom()) return long_write_;
  WriteAll(pieces, io::TotalSize(pieces));
  ResetRoom();
  return long_write_;
}

// DoWrite()'s bytes, when they are not the short write it takes: out of
// line, so that that one stays short. Handed on in a member, as a local
// whose address is taken would bring the stack protector's check.
void AlignerCore::WriteOne(std::string_view bytes) {
  // A write from inside a write-out must leave write_ to the one it is in.
  if (writing_) {
    long_write_ = {0, io::ReentrantWrite()};
    return;
  }
  // With a room, the caller's bytes come here when they are too many for
  // it, or none, after what it holds; its own bytes, which the Writer
  // base hands on with the room hidden, are taken as any write is.
  const bool room = room_ != nullptr;
  if (room && bytes.data() != room_.get() && !TakeRoom()) return;
  write_ = bytes;
  WriteAll(std::span(&write_, 1), bytes.size());
  if (room) {
    ResetRoom();
#if LOGTABLE_FAST_PATHS >= 3
  } else if (bytes.size() <= kShortWrite && ++short_writes_ == kRoomAfter) {
    MakeRoom();
#endif
  }
}

// The room for small writes, level 3 of LOGTABLE_FAST_PATHS: once
// kRoomAfter writes of up to kShortWrite bytes have come to WriteOne()
// (those that end lines), the aligner gives its Writer base a room of
// kRoom bytes, so that a small write is the base's inline copy, with no
// call. The aligner takes what the room holds as one write when a write
// does not fit in it, and at Flush() and WriteGathered(); a failure hides
// the room, so that each write after it sees the failure, until Flush()
// returns it. Its plain twin is the aligner without one, where each small
// write is a DoWrite() and TakeShort(); bench/aligner.sh's small writes
// measure its gain, in a build at level 3 against one at level 2.
void AlignerCore::MakeRoom() {
  room_.reset(static_cast<char*>(std::malloc(kRoom)));  // none: the plain way
  ResetRoom();
}

// Hides the room, so that a write from below while its bytes are taken
// comes to DoWrite() and is refused, and takes them. False, with
// long_write_ filled in, when that fails.
bool AlignerCore::TakeRoom() {
  const std::string_view held = self_.buffered();
  self_.SetBuffer(nullptr, nullptr);
  if (held.empty()) return true;
  write_ = held;
  WriteAll(std::span(&write_, 1), held.size());
  if (!long_write_.error) return true;
  long_write_.written = 0;  // none of the write it came before
  return false;
}

// Gives the Writer base the room again, empty; hides it while a failure
// waits for Flush(), so that each write sees the failure.
void AlignerCore::ResetRoom() {
  if (room_ == nullptr) return;
  if (error_) {
    self_.SetBuffer(nullptr, nullptr);
  } else {
    self_.SetBuffer(room_.get(), room_.get() + kRoom);
  }
}

// Takes pieces of total bytes, and fills in long_write_. Its callers
// refuse a write from inside a write-out.
void AlignerCore::WriteAll(std::span<const std::string_view> pieces,
                           std::size_t total) {
  if (error_) {
    long_write_ = {0, error_};
    return;
  }
  // More than memory can hold: none of it can be taken.
  if (total > kMaxBytes) {
    long_write_ = {0, Fail(io::OutOfMemory())};
    return;
  }
  // error_ is clear, as in DoWrite().
  io::WriteResult r{0, error_};
  writing_ = true;
  if (std::error_code e = Take(pieces, total, r.written)) r.error = Fail(e);
  writing_ = false;
  long_write_ = r;
}

// The one owner of intake: takes the pieces, of total bytes, from where
// each line begins, and turns them into lines with a tab to measure and
// hold, lines without one to pass on, and a cut line to hold. Each piece's
// rest goes one of three ways:
//
//   an unfinished line is held       GoOn(): held through its line feed,
//                                    then measured (EndOpenLine())
//   short, and fits in the room      TakeShortRest(): its first line, with
//                                    a tab, held and measured the same way;
//                                    or a cut line, held
//   any other                        TakeLines(): the scanner's way
//
// taken counts what was taken, all of it unless a failure stopped it.
inline std::error_code AlignerCore::Take(
    std::span<const std::string_view> pieces, std::size_t total,
    std::size_t& taken) {
  Place place{pieces, total, text_.size()};
  // Clear, as WriteGathered() found it: a copy, where making one calls
  // into the library.
  std::error_code e = error_;
  while (!e && place.piece < pieces.size()) {
    if (place.at == place.bytes().size()) {  // an empty piece, or its end
      place.Next();
    } else if (open_) {
      e = GoOn(place);
    } else if (const Short s = TakeShortRest(place); s == Short::kLine) {
      e = EndOpenLine();
    } else if (s == Short::kNone) {
      e = TakeLines(place);
    }
  }
  taken = e ? place.taken() : place.total;
  return e;
}

// The rest of a piece from a line's start, if it is short and fits in the
// room there is, without a scanner: a first line with a tab that it ends
// is held through its line feed (kLine: to be measured); a line it cuts is
// held (kCut), unless it has no tab and more pieces follow (it may go out
// from the caller's bytes, if the next piece begins with its line feed).
// kNone, with nothing done, for any other rest, which goes the scanner's
// way.
inline AlignerCore::Short AlignerCore::TakeShortRest(Place& place) {
  const std::string_view rest =
      Slice(place.bytes(), place.at, place.bytes().size());
  if (!FitsShort(rest.size())) return Short::kNone;
  const char* const begin = rest.data();
  const char* const end = begin + rest.size();
  const char* const lf = std::find(begin, end, '\n');
  const auto has_tab = [&] { return std::find(begin, lf, '\t') != lf; };
  if (lf == end) {
    if (place.piece + 1 < place.pieces.size() && !has_tab())
      return Short::kNone;
    HoldShort(rest);
    place.Next();
    return Short::kCut;
  }
  if (!has_tab()) return Short::kNone;
  const auto line = static_cast<std::size_t>(lf - begin) + 1;
  HoldShort(Slice(rest, 0, line));
  place.at += line;
  return Short::kLine;
}

// The unfinished line held goes on at the start of this piece: up to its
// line feed, or through the piece.
inline std::error_code AlignerCore::GoOn(Place& place) {
  const std::string_view piece = place.bytes();
  const auto* lf = static_cast<const char*>(
      std::memchr(piece.data() + place.at, '\n', piece.size() - place.at));
  // Through the line feed, if there is one.
  const std::size_t stop =
      lf == nullptr ? piece.size()
                    : static_cast<std::size_t>(lf - piece.data()) + 1;
  const std::string_view bytes = Slice(piece, place.at, stop);
  // Most are short, and copied inline to the room there is.
  if (FitsShort(bytes.size())) {
    HoldShort(bytes);
  } else if (!HoldMore(bytes, place.slack(stop))) {
    return io::OutOfMemory();
  }
  place.at = stop;
  // error_ is clear inside a write, and goes back as the success it is.
  return lf == nullptr ? error_ : EndOpenLine();
}

// Hold() for the unfinished line's bytes that are not short: out of line,
// as they are seldom. A long line held alone with no tab so far may still
// have none.
bool AlignerCore::HoldMore(std::string_view bytes, std::size_t slack) {
  if (!Hold(bytes, slack)) return false;
  if (kTablessOpenLine && tabless_ + bytes.size() == text_.size() &&
      std::memchr(bytes.data(), '\t', bytes.size()) == nullptr) {
    tabless_ = text_.size();
  }
  return true;
}

// Level 6 of LOGTABLE_FAST_PATHS (utils/config.hpp): whether the held
// text is one unfinished line, and the intake found no tab in any of it:
// as it ends, at its line feed or at Flush(), it goes out as it is, with
// no scanner reading it again to measure it and to write it out, its plain
// twin. bench/aligner.sh measures its gain (oneline, its level5 column: the
// count of a build at level 5 over one at 6).
inline bool AlignerCore::OpenLineAloneTabless() const {
  return kTablessOpenLine && tabless_ == text_.size();
}

// Writes out the held text, a line without a tab, as it is, and empties the
// aligner, whatever happens. Through io::WriteExactly(), a call: it is one
// write for the whole line.
std::error_code AlignerCore::WriteOutTablessLine() {
  const std::error_code e = io::WriteExactly(out_, text_.view());
  Clear();
  return e;
}

// The unfinished line held has ended with the line feed held last:
// measures it, and if it has no tab, writes out everything, itself
// included.
std::error_code AlignerCore::EndOpenLine() {
  if (OpenLineAloneTabless()) return WriteOutTablessLine();
  if (!MeasureOpenLine()) return io::OutOfMemory();
  return last_ > 0 ? error_ : WriteOut();  // error_ is clear, as in GoOn()
}

// Measures the unfinished line held, which ends the held text, and takes
// it as finished; false when memory runs out.
bool AlignerCore::MeasureOpenLine() {
  if (paths_ != nullptr) [[unlikely]] {
    return paths_->measure_open_line(*this);
  }
  return MeasureOpenLineWith<scan::Scanner>();
}

// Takes the lines of this piece from a line's start on. The whole lines
// with a tab that follow each other are measured, then held together with
// one copy; the lines without a tab that follow each other go straight out
// in one write, after all that is held; a line the piece ends inside is
// held, unless it has no tab and its line feed begins the next piece with
// a byte in it.
std::error_code AlignerCore::TakeLines(Place& place) {
  if (paths_ != nullptr) [[unlikely]] {
    return paths_->take_lines(*this, place);
  }
  return TakeLinesWith<scan::Scanner>(place);
}

// The end of the piece: what is left of both runs goes out or is held.
std::error_code AlignerCore::EndPiece(Place& place, Pending& runs) {
  if (!WriteUntabbed(place, runs)) return PopWriteError();
  if (!HoldTabbed(place, runs)) return io::OutOfMemory();
  place.Next();
  return {};
}

std::error_code AlignerCore::DoFlush() {
  if (writing_) return io::ReentrantWrite();
  std::error_code e;
  if (error_) {
    e = error_;
    error_.clear();
  } else if (!text_.empty()) {  // else emptied when the last was written out
    // Flush() has handed on what the room held: hidden while the rest goes
    // out (without a room, the Writer base has no buffer anyway).
    self_.SetBuffer(nullptr, nullptr);
    writing_ = true;
    // The unfinished last line is measured as it is, unless it is all that
    // is held and has no tab: then it goes out unread.
    if (OpenLineAloneTabless()) {
      e = WriteOutTablessLine();
    } else if (open_ && !MeasureOpenLine()) {
      e = io::OutOfMemory();
      Clear();
    } else {
      e = WriteOut();
    }
    writing_ = false;
  }
  ResetRoom();  // to a fresh aligner
  return e;
}

std::error_code AlignerCore::Fail(std::error_code e) {
  Clear();
  error_ = e;
  return e;
}

// Makes room for n more bytes in the held text, as Hold()
// (aligner_paths.hpp) says. Out of line, as growing is rare: one copy, not
// one in each caller of Hold().
bool AlignerCore::GrowHeld(std::size_t n, std::size_t slack) {
  const std::size_t need = text_.size() + n;
  const std::size_t most = need + slack;
  const std::size_t doubled = 2 * text_.capacity();
  const std::size_t room = std::max(need, std::min(doubled, most));
  if (!text_.Reserve(room)) return false;
  // Level 5 of LOGTABLE_FAST_PATHS (utils/config.hpp): the room a large
  // text is copied to next is backed by large pages where the system has
  // them (io/pages.hpp); without, it is filled in small ones, its plain
  // twin. bench/floor.sh measures its gain in wall time, with builds at
  // level 4 and 5: 64 MiB of words is held whole.
  if (kLargePages && room >= io::kLargeBuffer) {
    io::AdviseLargePages(text_.data() + text_.size(), room - text_.size());
  }
  return true;
}

// The one place the aligner is emptied. A buffer that only a large table
// needed is given back.
void AlignerCore::Clear() {
  text_.Clear();
  widths_.Clear();
  numbers_.Clear();
  open_ = false;
  open_at_ = tabless_ = above_ = last_ = new_cells_ = new_cells_end_ =
      first_new_width_ = 0;
  well_formed_ = true;
  if (text_.capacity() > kKeptCapacity) text_.Release();
  if (pad_.capacity() > kKeptCapacity) pad_.Release();
  if (numbers_.capacity() * sizeof(BlockNumbers::Group) > kKeptCapacity) {
    numbers_.Release();
  }
}

// Writing out.

// Writes out the held text, whose lines are all measured, and empties the
// aligner, whatever happens.
std::error_code AlignerCore::WriteOut() {
  if (paths_ != nullptr) [[unlikely]] {
    return paths_->write_out(*this);
  }
  return WriteOutWith<scan::Scanner>();
}

// Keeps the failure of a write, or ShortWrite() for none: out of the loops.
bool AlignerCore::Failed(std::error_code e) {
  write_error_ = e ? e : io::ShortWrite();
  return false;
}

// A padding run longer than pad_: pad_ grows to it, up to kMaxPadRun.
bool AlignerCore::EmitLongPadding(std::size_t n) {
  const std::size_t m = std::min(n, kMaxPadRun);
  if (pad_.size() < m && !pad_.Assign(m, settings_.pad_char)) {
    write_error_ = io::OutOfMemory();
    return false;
  }
  return EmitRun(pad_.view(), n);
}

// n bytes of the one byte that run repeats, in writes of run's size at
// most: every run that outgrows pad_, and the spaces before a
// right-aligned cell among tab stops.
bool AlignerCore::EmitRun(std::string_view run, std::size_t n) {
  while (n > 0) {
    const std::size_t m = std::min(n, run.size());
    // Not Emit(): these are seldom, and need not be inline.
    if (const std::error_code e = io::WriteExactly(out_, Slice(run, 0, m))) {
      write_error_ = e;
      return false;
    }
    n -= m;
  }
  return true;
}

// The failure that ended a write-out, for the intake to return; it is
// left clear.
std::error_code AlignerCore::PopWriteError() {
  return std::exchange(write_error_, {});
}

}  // namespace logtable::text
