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
//                 padded
//   block         a maximal run of adjacent lines that each have a column
//                 cell in column k; its cells share one width
//   characters    what the scanner counts of a cell (code points, or, under
//                 the options, terminal columns or code points outside
//                 escapes)
//   width         the columns a block's cells are padded to: its widest
//                 cell's characters plus padding, at least min_width
//   padding run   the pad_char written after a cell, up to its width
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
// characters of its widest cell kept, 4 bytes; the settings make a width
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
// counts characters on the way (line_scan.hpp, over the kernel window.hpp
// chooses). The options' helpers come first below, then the main path, top
// to bottom: taking pieces and lines, measuring, then writing out.

#include "utils/text/column_aligner.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "utils/text/aligner_core.hpp"
#include "utils/text/escape_sequences.hpp"
#include "utils/text/line_scan.hpp"
#include "utils/text/slice.hpp"
#include "utils/text/terminal_width.hpp"
#include "utils/text/utf8.hpp"

namespace logtable::text {

// The main path's scanner, instantiated before any use of it, so that the
// compiler reads its functions first, as it reads a class that is not a
// template. Instantiated where the aligner first uses it, they leave their
// callers with more instructions (bench/aligner.sh, tabline, built with
// and without this line).
template class scan::BasicScanner<scan::Window, false>;

namespace {

using namespace std::literals;

// The longest padding run that goes out in one write.
constexpr std::size_t kMaxPadRun = 64 << 10;

// The padding runs up to this long need no heap.
constexpr std::size_t kFirstPadding = 64;

// What an emptied aligner keeps of each buffer: more, which only a large
// table needed, is given back.
constexpr std::size_t kKeptCapacity = 4 << 10;

// Tabs of a line not counted yet.
constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

// The tabs counted, or none when they were not.
constexpr std::size_t CountedOrNone(std::size_t tabs) {
  return tabs == kUnknown ? 0 : tabs;
}

// A write this short that ends no line is copied and searched, no more;
// one this short, byte by byte in one loop.
constexpr std::size_t kShortWrite = 64;
constexpr std::size_t kTinyWrite = 4;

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
template <class Settings>
std::size_t ColumnWidth(const Settings& settings, std::size_t characters) {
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

// The Writer's inline copy of short pieces, for the held text.
struct WriterCopy : io::Writer {
  using io::Writer::Copy;
};

// The options.

// w rounded up to a multiple of n, or the largest size when that
// overflows.
std::size_t RoundUp(std::size_t w, std::size_t n) {
  const std::size_t over = w % n;
  return over == 0 ? w : SaturatingAdd(w, n - over);
}

// Whether b is an ASCII control: no room on a terminal.
constexpr bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The controls among the bytes of text.
std::size_t Controls(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text)
    n += IsControl(static_cast<unsigned char>(c)) ? 1 : 0;
  return n;
}

// The width of text with no escape sequence in it. Runs of printable ASCII,
// as between the colours of most coloured cells, are as wide as they are
// long.
std::size_t WidthBetweenEscapes(std::string_view text, bool terminal) {
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] >= 0x20 && text[ascii] < 0x7F) {
    ++ascii;
  }
  if (ascii == text.size()) return ascii;
  return terminal ? TerminalColumns(text) : CountCharacters(text);
}

// The width of a cell, its sequences taking none; an ESC that begins none
// is a character as any other.
[[gnu::noinline]] std::size_t WidthWithEscapes(std::string_view cell,
                                               bool terminal) {
  return SumOutsideEscapes(cell, [terminal](std::string_view run) {
    return WidthBetweenEscapes(run, terminal);
  });
}

#if LOGTABLE_FAST_PATHS >= 2
// Whether a cell of n characters in 3n bytes is all ideographs of
// U+4000-9FFF but U+4DC0-4DFF, each 2 columns wide: its every third byte
// a lead from E4 to E9 (then, with that count of characters, each begins a
// whole sequence), and no E4 B7, the Yijing hexagrams, of 1.
bool AllWideIdeographs(std::string_view cell) {
  for (std::size_t i = 0; i < cell.size(); i += 3) {
    const auto lead = static_cast<unsigned char>(cell[i]);
    if (lead < 0xE4 || lead > 0xE9 ||
        (lead == 0xE4 && static_cast<unsigned char>(cell[i + 1]) == 0xB7)) {
      return false;
    }
  }
  return true;
}
#endif

#if LOGTABLE_FAST_PATHS >= 2
// The width of a cell of ASCII with escapes in it, in one loop; false for
// a cell with a byte past ASCII outside its sequences. Measured by
// bench/options.sh (coloured, terminal+escapes), built with and without
// it.
bool AsciiWidthWithEscapes(std::string_view cell, bool terminal,
                           std::size_t& width) {
  width = 0;
  for (std::size_t i = 0; i < cell.size();) {
    const auto c = static_cast<unsigned char>(cell[i]);
    if (c >= 0x80) return false;
    if (c == kEscape) {
      const std::size_t n = EscapeLength(Slice(cell, i, cell.size()));
      if (n > 0) {
        i += n;
        continue;
      }
    }
    width += !terminal || !IsControl(c) ? 1 : 0;
    ++i;
  }
  return true;
}
#endif

// The width of a column cell as the settings count it, given its
// characters. Text of ASCII and broken bytes alone (as many characters as
// bytes) takes a column for each byte but the controls.
std::size_t CellWidthOf(std::string_view cell, std::size_t characters,
                        const AlignerSettings& s) {
  const bool terminal = s.width == CellWidth::kTerminal;
#if LOGTABLE_FAST_PATHS >= 2
  std::size_t ascii = 0;
  if (s.escapes && AsciiWidthWithEscapes(cell, terminal, ascii)) return ascii;
#endif
  if (s.escapes && cell.find(kEscape) != std::string_view::npos) {
    return WidthWithEscapes(cell, terminal);
  }
  if (!terminal) return characters;
  if (characters == cell.size()) return cell.size() - Controls(cell);
#if LOGTABLE_FAST_PATHS >= 2
  // Ideographs alone, as in most CJK cells: 2 columns each, told by their
  // lead bytes (bench/options.sh, cjk terminal, built with and without).
  if (3 * characters == cell.size() && AllWideIdeographs(cell)) {
    return 2 * characters;
  }
#endif
  return TerminalColumns(cell);
}

// Whether text has a byte that is no printable ASCII, tab or line feed.
bool HasOddBytes(std::string_view text) {
  std::size_t i = 0;
  // A window of 64 bytes at a time, then the bytes after the last.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (; i + 64 <= text.size(); i += 64) {
    if (scan::Window(p + i).Unprintable() != 0) return true;
  }
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || (IsControl(c) && c != '\t' && c != '\n')) return true;
  }
  return false;
}

// Whether some cell of text may take another width under the settings
// than its characters: where there are escapes to pass over, or, for a
// terminal, a byte that is no printable ASCII.
bool MayMeasureOtherwise(std::string_view text, const AlignerSettings& s) {
  if (s.width == CellWidth::kTerminal) return HasOddBytes(text);
  return s.escapes && text.find(kEscape) != std::string_view::npos;
}

// Code points outside escapes, counted by the scanner's masks, where each
// cell would otherwise be counted again by CellWidthOf().
using OptionBase = scan::EscapeScanner;

bool ScannerCountsWidths(const AlignerSettings& s) {
  return s.escapes && s.width == CellWidth::kCodePoints;
}

OptionBase OptionBaseOf(std::string_view s, bool well_formed, bool popcount,
                        const AlignerSettings& settings) {
  return {s, well_formed, popcount, ScannerCountsWidths(settings)};
}

// The scanner of the options' paths: the characters of a stop that ends a
// column cell are its width as the settings count it. Trailing cells are
// never measured, and the cells of a text of printable ASCII without
// escapes are as wide as they have characters.
class OptionScanner : public OptionBase {
 public:
  OptionScanner(std::string_view s, bool well_formed, bool popcount,
                const AlignerSettings& settings)
      : OptionBase(OptionBaseOf(s, well_formed, popcount, settings)),
        s_(s),
        settings_(&settings),
        measure_(!ScannerCountsWidths(settings) &&
                 MayMeasureOtherwise(s, settings)) {}

  scan::Stop NextStop(std::size_t from) {
    return Measured(from, OptionBase::NextStop(from));
  }
  scan::Stop NextStopApart(std::size_t from) {
    return Measured(from, OptionBase::NextStopApart(from));
  }

 private:
  scan::Stop Measured(std::size_t from, scan::Stop stop) const {
    if (measure_ && stop.tab) {
      stop.characters =
          CellWidthOf(Slice(s_, from, stop.at), stop.characters, *settings_);
    }
    return stop;
  }

  std::string_view s_;
  const AlignerSettings* settings_;
  bool measure_;
};

template <class Scanner>
constexpr bool kHonoursOptions = std::is_same_v<Scanner, OptionScanner>;

// Whether a line's trailing cell, after its k column cells, has one before
// it: with option cells, one that went out (bar).
constexpr bool CellBefore(bool option_cells, bool bar, std::size_t k) {
  return option_cells ? bar : k > 0;
}

}  // namespace

// What the main path reads of the settings, in a copy of its own: small
// enough for registers.
struct AlignerCore::Layout {
  std::size_t min_width;
  std::size_t padding;
  bool bars;
  explicit Layout(const AlignerSettings& s)
      : min_width(s.min_width), padding(s.padding), bars(s.bars) {}
};

struct ColumnAligner::Paths {
  std::error_code (*take_lines)(AlignerCore&, AlignerCore::Place&);
  bool (*measure_open_line)(AlignerCore&);
  std::error_code (*write_out)(AlignerCore&);
};

// Out of the way of any program whose options are all off when it is
// compiled: only the constructor's inline test calls this.
const ColumnAligner::Paths* AlignerCore::OptionPaths() {
  // Each text goes the main path when the options change nothing of it,
  // nor of the last line's cells that its first line may measure again.
  static constexpr Paths kPaths{
      [](AlignerCore& a, Place& place) {
        return a.NeedsOptionsToTake(place.bytes())
                   ? a.TakeLinesWith<OptionScanner>(place)
                   : a.TakeLinesWith<scan::Scanner>(place);
      },
      [](AlignerCore& a) {
        return a.NeedsOptionsToTake(
                   Slice(a.text_.view(), a.open_at_, a.text_.size()))
                   ? a.MeasureOpenLineWith<OptionScanner>()
                   : a.MeasureOpenLineWith<scan::Scanner>();
      },
      [](AlignerCore& a) {
        return a.NeedsOptions(a.text_.view()) ? a.WriteOutWith<OptionScanner>()
                                              : a.WriteOutWith<scan::Scanner>();
      },
  };
  return &kPaths;
}

// The cells of the last line taken that start blocks the next line may
// reach, held by now.
std::string_view AlignerCore::LastCells() const {
  const std::size_t end = std::min(new_cells_end_, text_.size());
  assert(end == new_cells_end_ && "the last line is held");
  return Slice(text_.view(), std::min(new_cells_, end), end);
}

// Whether the options change how text is measured or written: an option
// that writes cells otherwise, or cells that may take another width than
// their characters.
bool AlignerCore::NeedsOptions(std::string_view text) const {
  return settings_.WritesOtherwise() || MayMeasureOtherwise(text, settings_);
}

// The same for lines to take, whose first may measure again the cells of
// the last line taken.
bool AlignerCore::NeedsOptionsToTake(std::string_view text) const {
  return NeedsOptions(text) || MayMeasureOtherwise(LastCells(), settings_);
}

template <class Scanner>
Scanner AlignerCore::ScannerOf(std::string_view text, bool well_formed) const {
  if constexpr (kHonoursOptions<Scanner>) {
    return Scanner(text, well_formed, popcount_, settings_);
  } else {
    return Scanner(text, well_formed, popcount_);
  }
}

AlignerCore::AlignerCore(io::Writer& out, const AlignerSettings& settings,
                         const Paths* paths)
    : out_(out),
      settings_(settings),
      paths_(paths),
      popcount_(scan::Window::HasPopcount()) {
  // The first padding run, filled in the room inside: Assign() would call
  // out to the buffer's growing for room it has.
  static_assert(kFirstPadding <= 64);
  std::memset(pad_.data(), settings.pad_char, kFirstPadding);
  pad_.Extend(kFirstPadding);
}

// The aligner, a Writer: its state, the core, in the block inside it.

AlignerCore& AlignerCore::Of(ColumnAligner& aligner) {
  return *std::launder(reinterpret_cast<AlignerCore*>(aligner.state_));
}

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings,
                             const Paths* paths) {
  static_assert(sizeof(AlignerCore) <= kStateSize &&
                    alignof(AlignerCore) <= alignof(std::max_align_t),
                "the core fits the block inside the aligner");
  new (state_) AlignerCore(out, settings, paths);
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

// Bytes of a short write, or the short end of the last piece of one, that
// end no line and fit in the room there is: copied to the held text, and
// measured with their line when it ends. False, with nothing done, for
// any others.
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

// TakeShort() for the end of a piece, out of line: one copy of it beside
// DoWrite()'s, which keeps the program small. Before the last piece, only
// for a line with a tab: one without may go out from the caller's bytes,
// if the next piece begins with its line feed.
bool AlignerCore::TakeShortEnd(std::string_view bytes, bool last) {
  // Not searched for a tab when too long to be taken anyway.
  if (!last && (bytes.size() > kShortWrite ||
                std::memchr(bytes.data(), '\t', bytes.size()) == nullptr)) {
    return false;
  }
  return TakeShort(bytes);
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

// A write other than a short one that ends no line, out of line so that
// the short write stays short. A short one, into the room there is, that
// ends a line held from earlier writes or a line with a tab, is copied
// through its line feed, and the line measured; what follows it, if it is
// short and ends no line, is copied too. Anything else goes the way of a
// piece: the lines without a tab that begin in a write go out as its
// piece's do.
void AlignerCore::WriteOne(std::string_view bytes) {
  long_write_ = TakeLong(bytes);
}

inline io::WriteResult AlignerCore::TakeLong(std::string_view bytes) {
  std::size_t taken = 0;
  if (!writing_ && !error_ && bytes.size() - 1 < kShortWrite &&
      bytes.size() <= text_.capacity() - text_.size()) {
    // It holds a line feed, or TakeShort() would have taken it.
    const auto* lf =
        static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    assert(lf != nullptr);
    const auto line = static_cast<std::size_t>(lf - bytes.data()) + 1;
    // A line that begins here goes the way of a piece unless it has a tab,
    // as a piece's tabbed lines are held too.
    if (open_ || std::memchr(bytes.data(), '\t', line) != nullptr) {
      HoldShort(Slice(bytes, 0, line));
      taken = line;
      writing_ = true;
      const std::error_code e = EndOpenLine();
      writing_ = false;
      if (e) return {taken, Fail(e)};
      // error_ is clear, as in DoWrite().
      if (taken == bytes.size() ||
          TakeShortEnd(Slice(bytes, taken, bytes.size()), true)) {
        return {bytes.size(), error_};
      }
    }
  }
  const std::string_view rest = Slice(bytes, taken, bytes.size());
  const io::WriteResult r = WriteGathered(std::span(&rest, 1));
  return {taken + r.written, r.error};
}

io::WriteResult AlignerCore::WriteGathered(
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
std::error_code AlignerCore::Take(std::span<const std::string_view> pieces,
                                  std::size_t total, std::size_t& taken) {
  Place place{pieces, total, text_.size()};
  std::error_code e;
  while (!e && place.piece < pieces.size()) {
    const std::string_view piece = place.bytes();
    // An empty piece, which may have no data; or a short line begun at the
    // piece's end, copied (TakeShortEnd() says when).
    if (place.at == piece.size() ||
        (!open_ && TakeShortEnd(Slice(piece, place.at, piece.size()),
                                place.piece + 1 == pieces.size()))) {
      place.Next();
    } else if (open_) {
      e = GoOn(place);
    } else {
      e = TakeLines(place);
    }
  }
  taken = e ? place.taken() : place.total;
  return e;
}

// The unfinished line held goes on at the start of this piece: up to its
// line feed, or through the piece.
std::error_code AlignerCore::GoOn(Place& place) {
  const std::string_view piece = place.bytes();
  const auto* lf = static_cast<const char*>(
      std::memchr(piece.data() + place.at, '\n', piece.size() - place.at));
  // Through the line feed, if there is one.
  const std::size_t stop =
      lf == nullptr ? piece.size()
                    : static_cast<std::size_t>(lf - piece.data()) + 1;
  if (!Hold(Slice(piece, place.at, stop), place.slack(stop))) {
    return io::OutOfMemory();
  }
  place.at = stop;
  return lf == nullptr ? std::error_code() : EndOpenLine();
}

// The unfinished line held has ended with the line feed held last:
// measures it, and if it has no tab, writes out everything, itself
// included.
std::error_code AlignerCore::EndOpenLine() {
  if (!MeasureOpenLine()) return io::OutOfMemory();
  return last_ > 0 ? std::error_code() : WriteOut();
}

// Measures the unfinished line held, which ends the held text, and takes
// it as finished; false when memory runs out.
bool AlignerCore::MeasureOpenLine() {
  if (paths_ != nullptr) [[unlikely]] {
    return paths_->measure_open_line(*this);
  }
  return MeasureOpenLineWith<scan::Scanner>();
}

template <class Scanner>
bool AlignerCore::MeasureOpenLineWith() {
  open_ = false;
  // Read by itself, so that its masks begin where it does.
  auto line = ScannerOf<Scanner>(Slice(text_.view(), open_at_, text_.size()));
  std::size_t end = 0;
  return Measure(line, line.NextStop(0), 0, open_at_, {}, end);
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
    if (!WriteUntabbed(place, runs)) return TakeWriteError();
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
    if (!Emit(out_, Slice(piece, place.at, piece.size())) ||
        !Emit(out_, "\n"sv)) {
      return TakeWriteError();
    }
    while (place.piece < lf_piece) place.Next();
    place.at = 1;
    return {};
  }
  open_ = true;
  open_at_ = text_.size() + (place.at - runs.tabbed);
  place.at = runs.untabbed = piece.size();
  return EndPiece(place, runs);
}

// The end of the piece: what is left of both runs goes out or is held.
std::error_code AlignerCore::EndPiece(Place& place, Pending& runs) {
  if (!WriteUntabbed(place, runs)) return TakeWriteError();
  if (!HoldTabbed(place, runs)) return io::OutOfMemory();
  place.Next();
  return {};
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
  std::size_t first_new = 0;
  for (; stop.tab; ++k) {
    if (k < continued) {
      if (!widths.Widen(numbers.Of(k), stop.characters)) {
        return false;
      }
    } else if (k < last) {
      // The last line's block in this column goes on here.
      std::size_t characters = first_new_;
      if (k > continued) {
        const scan::Stop cell = again.NextStopApart(again_at);
        again_at = cell.at + 1;
        characters = cell.characters;
      }
      if (!widths.PushBack(std::max(stop.characters, characters))) {
        return false;
      }
    } else if (k == last) {
      new_cells = offset + stop.at + 1;
      first_new = stop.characters;
    } else {
      // The rest of the line starts blocks of its own, measured when the
      // line below reaches them, if it does: only its tabs are counted.
      const scan::Rest rest = line.RestOfLine(stop.at + 1);
      k += 1 + rest.tabs;
      stop.at = rest.end;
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
  first_new_ = first_new;
  return true;
}

// Copies bytes to the held text. Growing, the room doubles, so that many
// small writes take linear time, but it never grows past slack beyond what
// these bytes need (Place::slack(): what is held before this write, or
// what the write could still add): one large write is held in room of its
// own size.
inline bool AlignerCore::Hold(std::string_view bytes, std::size_t slack) {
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

std::error_code AlignerCore::DoFlush() {
  if (writing_) return io::ReentrantWrite();
  if (error_) {
    const std::error_code e = error_;
    error_.clear();
    return e;
  }
  if (text_.empty()) return {};  // emptied when the last was written out
  writing_ = true;
  std::error_code e;
  // The unfinished last line is measured as it is.
  if (open_ && !MeasureOpenLine()) {
    e = io::OutOfMemory();
    Clear();
  } else {
    e = WriteOut();
  }
  writing_ = false;
  return e;
}

std::error_code AlignerCore::Fail(std::error_code e) {
  Clear();
  error_ = e;
  return e;
}

// The one place the aligner is emptied. A buffer that only a large table
// needed is given back.
void AlignerCore::Clear() {
  text_.Clear();
  widths_.Clear();
  numbers_.Clear();
  open_ = false;
  open_at_ = above_ = last_ = new_cells_ = new_cells_end_ = first_new_ = 0;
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
  if (!WriteLines(lines, text, from, end)) e = TakeWriteError();
  Clear();
  return e;
}

// Writes the lines, each cell padded to its block's width. False, with the
// failure kept for TakeWriteError(), when a write fails or memory runs
// out. The loop keeps what it uses in locals: each byte written through
// out_ could otherwise be a write to any member, which the compiler would
// have to load again.
template <class Scanner>
bool AlignerCore::WriteLines(Scanner& lines, std::string_view text,
                             std::size_t from, std::size_t end) {
  // Whether the cells go out as WriteOptionCell() writes them.
  const bool option_cells =
      kHonoursOptions<Scanner> && settings_.WritesOtherwise();
  std::size_t above = 0;
  for (std::size_t at = from; at < end;) {
    if (!WriteLine(lines, text, end, at, above, option_cells)) return false;
  }
  return true;
}

// Writes the line at `at`, below one of `above` column cells, and moves
// both on to the next line; option_cells says how its cells go out.
template <class Scanner>
inline bool AlignerCore::WriteLine(Scanner& lines, std::string_view text,
                                   std::size_t end, std::size_t& at,
                                   std::size_t& above, bool option_cells) {
  const Layout s(settings_);
  BlockWidths& widths = widths_;
  io::Writer& out = out_;
  BlockNumbers::Reader numbers = numbers_.reader();
  const std::size_t first = numbers_.next();
  std::size_t below = kUnknown;
  std::size_t k = 0;
  bool bar = false;  // with option_cells: a cell went out before
  scan::Stop stop = lines.NextStop(at);
  for (; stop.tab; ++k) {
    std::size_t characters;  // of the block's widest cell
    if (k < above) {
      characters = widths[numbers.Of(k)];
    } else {
      if (below == kUnknown) below = TabsBelow(lines, text, stop.at, end);
      characters = k < below ? widths[first + (k - above)] : stop.characters;
    }
    if (kHonoursOptions<Scanner> && option_cells) {
      if (!WriteOptionCell(k, characters, stop.characters,
                           Slice(text, at, stop.at), bar)) {
        return false;
      }
      at = stop.at + 1;
      stop = lines.NextStop(at);
      continue;
    }
    const std::size_t width = ColumnWidth(s, characters);
    // A block is at least as wide as each of its cells plus padding.
    assert(width >= stop.characters);
    if ((k > 0 && s.bars && !Emit(out, "|"sv)) ||
        !Emit(out, Slice(text, at, stop.at)) ||
        !EmitPadding(width - stop.characters)) {
      return false;
    }
    at = stop.at + 1;
    stop = lines.NextStop(at);
  }
  if ((CellBefore(option_cells, bar, k) && s.bars && !Emit(out, "|"sv)) ||
      !Emit(out, Slice(text, at, stop.at)) ||
      (stop.at < end && !Emit(out, "\n"sv))) {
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

// One write to out: false, with the failure kept for TakeWriteError(),
// when it fails or falls short. On the way of every byte written out, so
// it keeps success free of any error_code: into a buffered writer with
// room, it is an inline copy.
inline bool AlignerCore::Emit(io::Writer& out, std::string_view bytes) {
  if (bytes.empty()) return true;
  const io::WriteResult r = out.Write(bytes);
  if (!r.error && r.written >= bytes.size()) return true;
  return Failed(r.error);
}

// Keeps the failure of a write, or ShortWrite() for none: out of the loops.
bool AlignerCore::Failed(std::error_code e) {
  write_error_ = e ? e : io::ShortWrite();
  return false;
}

// Most runs are no longer than one written before; pad_ begins with 64.
inline bool AlignerCore::EmitPadding(std::size_t n) {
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

// A column cell under the options, whose own width is own and whose
// block's widest cell's is widest; bar tells whether a cell went before it
// on its line.
inline bool AlignerCore::WriteOptionCell(std::size_t k, std::size_t widest,
                                         std::size_t own, std::string_view cell,
                                         bool& bar) {
  const AlignerSettings& s = settings_;
  // A block that takes no room is dropped: its cells' bytes take none.
  if (s.drop_empty && widest == 0) return Emit(out_, cell);
  const bool barred = bar && s.bars;
  if (barred && !Emit(out_, "|"sv)) return false;
  bar = true;
  std::size_t width = ColumnWidth(s, widest);
  // With tab stops a column begins at a stop, and a bar takes the column
  // past it: the cell's width counts from the stop, the bar's column
  // included, so that the next column begins at a stop on every line.
  std::size_t used = own;
  if (s.TabStops()) {
    const std::size_t lead = barred ? 1 : 0;
    width = RoundUp(SaturatingAdd(width, lead), s.tab_width);
    used += lead;
  }
  const std::size_t room = width - used;
  if (!s.Right(k)) {
    if (!Emit(out_, cell)) return false;
    // With tab stops the padding is tabs, one to each stop.
    return EmitPadding(s.TabStops() ? width / s.tab_width - used / s.tab_width
                                    : room);
  }
  // Right-aligned: filled up to the cell, then the gap between columns.
  // A tab only reaches a stop, so with tab stops the fill is spaces and the
  // gap one tab.
  if (s.TabStops()) {
    const std::size_t gap = std::min({room, s.padding, s.tab_width});
    return EmitSpaces(room - gap) && Emit(out_, cell) &&
           (gap == 0 || Emit(out_, "\t"sv));
  }
  const std::size_t gap = std::min(room, s.padding);
  return EmitPadding(room - gap) && Emit(out_, cell) && EmitPadding(gap);
}

// n spaces, where the padding is tabs: in writes of 256.
bool AlignerCore::EmitSpaces(std::size_t n) {
  char run[256];
  std::memset(run, ' ', sizeof run);
  while (n > 0) {
    const std::size_t m = std::min(n, sizeof run);
    if (!Emit(out_, std::string_view(run, m))) return false;
    n -= m;
  }
  return true;
}

std::error_code AlignerCore::TakeWriteError() {
  return std::exchange(write_error_, {});
}

}  // namespace logtable::text
