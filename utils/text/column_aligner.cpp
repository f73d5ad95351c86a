#include "utils/text/column_aligner.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "utils/io/buffer.hpp"
#include "utils/text/utf8.hpp"

namespace logtable::text {
namespace {

using namespace std::literals;

// The longest padding run that goes out in one write.
constexpr std::size_t kMaxPadRun = 64 << 10;

// Long lines are read this much at a time, to keep each piece in cache
// while it is read twice.
constexpr std::size_t kWindow = 16 << 10;

// Tables with no more column blocks than this keep their widths on the
// stack and are measured in one walk.
constexpr std::size_t kFewBlocks = 32;

// The held text's first buffer: room for a short table.
constexpr std::size_t kFirstCapacity = 256;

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

// The tabs in s, compared 32 bytes at a time into a byte counter, which the
// compiler turns into vector compares: several times faster on a long line
// than std::count, which it does not.
std::size_t CountTabs(std::string_view s) {
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i + 32 <= s.size(); i += 32) {
    unsigned char block = 0;
    for (std::size_t j = 0; j < 32; ++j) block += s[i + j] == '\t' ? 1 : 0;
    n += block;
  }
  for (; i < s.size(); ++i) n += s[i] == '\t' ? 1 : 0;
  return n;
}

// Short lines and cells are read a word of eight bytes at a time: a word
// holds the bytes in text order from its low byte up, and a test of the
// word marks each byte it finds by that byte's top bit.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t kHigh = ~kLow7;
constexpr std::uint64_t kBits1To4 = 0x1E1E1E1E1E1E1E1E;

// w, read from memory, in the order of a word: its first byte lowest.
std::uint64_t FromLittleEndian(std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) {
    return __builtin_bswap64(w);
  }
  return w;
}

// The eight bytes of s from i on, with 0 for bytes past its end.
std::uint64_t WordAt(std::string_view s, std::size_t i) {
  std::uint64_t w = 0;
  if (i + 8 <= s.size()) {
    std::memcpy(&w, s.data() + i, 8);
  } else if (s.size() >= 8) {
    // The last eight bytes, moved down past those before i.
    std::memcpy(&w, s.data() + s.size() - 8, 8);
    w = FromLittleEndian(w) >> (8 * (i + 8 - s.size()));
    return w;
  } else {
    for (std::size_t k = s.size(); k-- > i;) {
      w = (w << 8) | static_cast<unsigned char>(s[k]);
    }
    return w;
  }
  return FromLittleEndian(w);
}

// The bytes of w equal to c.
std::uint64_t Marks(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
  // A byte of x is 0 exactly when neither adding 0x7F to its low bits nor
  // its own top bit sets the top bit; no carry crosses into the next byte.
  return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

std::size_t CountMarks(std::uint64_t marks) {
  return static_cast<std::size_t>(((marks >> 7) * kOnes) >> 56);
}

// Where the first marked byte is; marks is not 0.
std::size_t FirstMark(std::uint64_t marks) {
  return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// The bits below the first mark: those of the bytes before the first marked
// one, and the mark's own byte's low bits; all, if nothing is marked.
std::uint64_t BeforeFirst(std::uint64_t marks) { return (marks & -marks) - 1; }

struct LineEnd {
  std::size_t lf;  // where the line's line feed is, or npos
  bool tab;        // whether a tab comes before it
};

// Where the line of s that begins at from ends. A short line, or the first
// tab of one, is found in the first word.
LineEnd FindLineEnd(std::string_view s, std::size_t from) {
  std::size_t tab = std::string_view::npos;
  if (from < s.size()) {
    const std::uint64_t w = WordAt(s, from);
    const std::uint64_t lf = Marks(w, '\n');
    const std::uint64_t tabs = Marks(w, '\t');
    if (lf != 0) return {from + FirstMark(lf), (tabs & BeforeFirst(lf)) != 0};
    if (tabs != 0) tab = from;
  }
  const std::size_t lf = s.find('\n', from);
  if (tab == std::string_view::npos && lf != std::string_view::npos) {
    tab = s.substr(0, lf).find('\t', from);
  }
  return {lf, tab != std::string_view::npos};
}

// Walks the lines of collected text and tells, for each column cell, the
// column block it lies in. Every pass of writing out walks with it, so the
// passes cannot disagree about blocks.
//
// A line's column cells fall into blocks by how many column cells the lines
// above and below it have: columns [0, continued) come down from above,
// [continued, continued + opened) start here and go on below, and the rest
// are blocks of one cell. Only blocks of two lines or more are numbered, in
// the order the walk meets them: by the line they start on, then by column.
//
// The order of calls it relies on: NextLine(), then up to columns() calls
// of NextCell(), and rest() only after all of them; debug builds check it.
// NextLine() returns false at the end and when memory runs out; failed()
// tells which.
class BlockWalk {
 public:
  static constexpr std::size_t kAlone = static_cast<std::size_t>(-1);

  explicit BlockWalk(std::string_view text)
      : text_(text), long_from_(std::max(kWindow, text.size() / kLongLines)) {
    Restart();
  }

  // Goes back to before the first line, keeping its memory.
  void Restart() {
    next_ = 0;
    recalled_ = 0;
    below_ = text_.empty() ? Line{} : LineAt(0);
    columns_ = 0;
    column_ = 0;
    runs_.Clear();
    numbered_ = 0;
  }

  // Moves to the next line; false when there is none, or no memory.
  bool NextLine() {
    if (next_ >= text_.size() || failed_) return false;
    line_ = text_.substr(next_, below_.end - next_);
    ended_ = below_.end < text_.size();
    const std::size_t above = columns_;
    columns_ = below_.tabs;
    next_ = below_.end + 1;
    below_ = next_ < text_.size() ? LineAt(next_) : Line{};

    continued_ = std::min(above, columns_);
    opened_ =
        std::max(continued_, std::min(columns_, below_.tabs)) - continued_;
    // Blocks of columns this line does not reach ended above it.
    while (!runs_.empty() && runs_.back().column >= continued_) {
      runs_.PopBack();
    }
    if (opened_ > 0 && !runs_.PushBack({continued_, numbered_})) {
      failed_ = true;
      return false;
    }
    numbered_ += opened_;
    column_ = 0;
    run_ = 0;
    return true;
  }

  bool failed() const { return failed_; }           // out of memory
  bool ended() const { return ended_; }             // by a line feed
  std::size_t columns() const { return columns_; }  // column cells
  std::size_t blocks() const { return numbered_; }  // numbered so far
  // The first column cells, those in blocks of two lines or more.
  std::size_t in_blocks() const { return continued_ + opened_; }

  struct Cell {
    std::string_view text;
    std::size_t characters;  // CountCharacters(text)
    std::size_t block;       // its number, or kAlone
  };

  // The line's next column cell; there are columns() of them.
  Cell NextCell() {
    assert(column_ < columns_ && "more cells taken than the line has");
    // The line holds this cell's tab, so the search needs no bound. Within
    // a few words, a cell whose continuation bytes all end two-byte
    // sequences (a lead byte C2 to DF, then one continuation byte: Latin,
    // Greek, Cyrillic, Hebrew, Arabic) is as many characters as it has
    // other bytes; any other cell is left to CountCharacters().
    const auto at = static_cast<std::size_t>(line_.data() - text_.data());
    std::size_t tab = 0;
    std::size_t continuations = 0;
    std::uint64_t carry = 0;  // a lead byte C2 to DF ended the word before
    bool simple = true;
    for (;; tab += 8) {
      if (tab == kShortCell) {
        tab = line_.find('\t', tab);
        simple = false;
        break;
      }
      const std::uint64_t w = WordAt(text_, at + tab);
      const std::uint64_t tabs = Marks(w, '\t');
      const std::uint64_t high = w & BeforeFirst(tabs) & kHigh;
      if ((high | carry) != 0) {
        const std::uint64_t lead = high & (w << 1);  // 11xxxxxx
        const std::uint64_t continuation = high & ~lead;
        // 110xxxxx, but not C0 or C1, which begin only overlong forms.
        const std::uint64_t two = lead & ~(w << 2) & ((w & kBits1To4) + kLow7);
        simple = simple && (continuation & ~((two << 8) | carry)) == 0;
        carry = two >> 56;
        continuations += CountMarks(continuation);
      }
      if (tabs != 0) {
        tab += FirstMark(tabs);
        break;
      }
    }
    const std::string_view text = line_.substr(0, tab);
    const Cell cell{
        text, simple ? text.size() - continuations : CountCharacters(text),
        BlockOf(column_++)};
    line_.remove_prefix(tab + 1);
    return cell;
  }

  // What follows the cells taken so far: after all of them, the trailing
  // cell.
  std::string_view rest() const {
    assert(column_ == columns_ && "the trailing cell asked for too early");
    return line_;
  }

 private:
  // Cells are read word by word for this many bytes, then by memchr.
  static constexpr std::size_t kShortCell = 64;
  // Lines likewise; longer ones are then read a window at a time.
  static constexpr std::size_t kShortLine = 64;
  // The most long lines remembered: a line is long from the text's size
  // divided by this on (and from kWindow on), so all of them are.
  static constexpr std::size_t kLongLines = 64;

  // The number of the block of column k of this line, or kAlone. k never
  // goes down within a line.
  std::size_t BlockOf(std::size_t k) {
    if (k >= continued_ + opened_) return kAlone;
    while (run_ + 1 < runs_.size() && runs_[run_ + 1].column <= k) ++run_;
    return runs_[run_].first + (k - runs_[run_].column);
  }

  struct Line {
    std::size_t end = 0;   // where its line feed is, or the text's end
    std::size_t tabs = 0;  // its column cells
  };

  // The line that begins at pos. Long lines are read once: the first walk
  // remembers them and later walks recall them, in the same order.
  Line LineAt(std::size_t pos) {
    if (recalled_ < remembered_ && long_[recalled_].begin == pos) {
      const LongLine& known = long_[recalled_++];
      return {known.end, known.tabs};
    }
    const Line l = ReadLine(pos);
    if (l.end - pos >= long_from_ && remembered_ == recalled_ &&
        remembered_ < kLongLines) {
      long_[remembered_++] = {pos, l.end, l.tabs};
      ++recalled_;
    }
    return l;
  }

  // Reads the line that begins at pos: a word at a time while it is short,
  // then a window at a time, so that counting finds in cache what the
  // search for its end has just read.
  Line ReadLine(std::size_t pos) const {
    Line l{pos, 0};
    for (; l.end < text_.size(); l.end += 8) {
      if (l.end - pos == kShortLine) break;
      const std::uint64_t w = WordAt(text_, l.end);
      const std::uint64_t tabs = Marks(w, '\t');
      const std::uint64_t lf = Marks(w, '\n');
      if (lf != 0) {
        return {l.end + FirstMark(lf),
                l.tabs + CountMarks(tabs & BeforeFirst(lf))};
      }
      l.tabs += CountMarks(tabs);
    }
    if (l.end >= text_.size()) return {text_.size(), l.tabs};
    for (;;) {
      const std::string_view window = text_.substr(l.end, kWindow);
      const std::size_t lf = window.find('\n');
      l.tabs += CountTabs(window.substr(0, lf));
      if (lf != std::string_view::npos) {
        l.end += lf;
        return l;
      }
      l.end += window.size();
      if (l.end == text_.size()) return l;
    }
  }

  // Columns [column, next run's column) lie in blocks that started on one
  // line, numbered from first on. The runs cover [0, continued + opened).
  // A line can open blocks above those of the line before only by having
  // more tabs, so the runs of n lines hold n^2 / 2 bytes of text: their
  // count grows no faster than the square root of the text.
  struct Run {
    std::size_t column;
    std::size_t first;
  };

  // Left uninitialized until found: a short table pays nothing for them.
  struct LongLine {
    std::size_t begin;
    std::size_t end;
    std::size_t tabs;
  };

  std::string_view text_;
  std::size_t next_ = 0;  // where the line below begins
  Line below_;
  std::string_view line_;  // the current line, without its line feed
  bool ended_ = false;
  std::size_t columns_ = 0;
  std::size_t continued_ = 0;
  std::size_t opened_ = 0;
  std::size_t column_ = 0;  // NextCell()'s column
  io::Buffer<Run> runs_;
  bool failed_ = false;
  std::size_t run_ = 0;       // the run BlockOf() looked at last
  std::size_t numbered_ = 0;  // blocks numbered so far
  const std::size_t long_from_;
  LongLine long_[kLongLines];
  std::size_t remembered_ = 0;  // long lines found so far
  std::size_t recalled_ = 0;    // of those, met in this walk
};

// The extent of a line that begins in pieces[piece] at offset: it ends in
// piece `last` before `stop`, after its line feed if it has one, or at the
// end of the pieces. Once it has a tab (or tab says that the part held
// has one), the rest of it need not be searched for one.
struct LineSpan {
  std::size_t last = 0;
  std::size_t stop = 0;
  bool ended = false;     // by a line feed
  bool tab = false;       // it has one
  std::size_t size = 0;   // its bytes, the line feed left out
  std::size_t parts = 0;  // pieces that hold some of them
  std::string_view part;  // the last of those
};

LineSpan FindLine(std::span<const std::string_view> pieces, std::size_t piece,
                  std::size_t offset, bool tab) {
  LineSpan line;
  line.tab = tab;
  for (line.last = piece; line.last < pieces.size(); ++line.last, offset = 0) {
    const std::string_view rest = pieces[line.last].substr(offset);
    const std::size_t lf = rest.find('\n');
    const std::string_view text = rest.substr(0, lf);
    if (!line.tab) line.tab = text.find('\t') != std::string_view::npos;
    line.size += text.size();
    if (!text.empty()) {
      ++line.parts;
      line.part = text;
    }
    if (lf != std::string_view::npos) {
      line.ended = true;
      line.stop = offset + lf + 1;
      return line;
    }
  }
  line.last = pieces.size() - 1;
  line.stop = pieces[line.last].size();
  return line;
}

// The width of a cell of that many characters alone in its block. It
// saturates, so that a width is never less than the cell it holds, whatever
// the settings.
std::size_t WidthOf(const AlignerSettings& settings, std::size_t characters) {
  return std::max(settings.min_width,
                  SaturatingAdd(characters, settings.padding));
}

// Walks the text and widens each block to its cells; false, having only
// counted the blocks from the first one that has no room in widths on,
// when there are more of them than that, or no memory.
bool Measure(BlockWalk& walk, std::span<std::size_t> widths,
             const AlignerSettings& settings) {
  while (walk.NextLine()) {
    if (walk.blocks() > widths.size()) {
      while (walk.NextLine()) {
      }
      return false;
    }
    for (std::size_t k = 0; k < walk.in_blocks(); ++k) {
      const BlockWalk::Cell cell = walk.NextCell();
      std::size_t& width = widths[cell.block];
      width = std::max(width, WidthOf(settings, cell.characters));
    }
  }
  return !walk.failed();
}

// Measures every block into widths, or, when there are more blocks than it
// has room for, into many, sized for them, which widths then views. False
// when memory runs out.
bool MeasureAll(BlockWalk& walk, std::span<std::size_t>& widths,
                io::Buffer<std::size_t>& many,
                const AlignerSettings& settings) {
  if (Measure(walk, widths, settings)) return true;
  if (walk.failed() || !many.Assign(walk.blocks(), 0)) return false;
  // The walk below meets the same blocks as the first, in memory it kept.
  walk.Restart();
  widths = std::span(many.data(), many.size());
  return Measure(walk, widths, settings);
}

}  // namespace

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings)
    : out_(out), settings_(settings) {}

// One write to out_: false, with the failure kept for TakeWriteError(),
// when it fails or falls short. On the way of every byte written out, so
// it keeps success free of any error_code.
inline bool ColumnAligner::Emit(std::string_view bytes) {
  if (bytes.empty()) return true;
  const io::WriteResult r = out_.Write(bytes);
  if (!r.error && r.written >= bytes.size()) return true;
  write_error_ = r.error ? r.error : io::ShortWrite();
  return false;
}

inline bool ColumnAligner::EmitPadding(std::size_t n) {
  // Most runs are no longer than one written before.
  if (n <= pad_.size()) return Emit(pad_.view().substr(0, n));
  while (n > 0) {
    const std::size_t run = std::min(n, kMaxPadRun);
    if (pad_.size() < run && !pad_.Assign(run, settings_.pad_char)) {
      write_error_ = io::OutOfMemory();
      return false;
    }
    if (!Emit(pad_.view().substr(0, run))) return false;
    n -= run;
  }
  return true;
}

io::WriteResult ColumnAligner::Write(std::string_view bytes) {
  return WriteGathered(std::span(&bytes, 1));
}

io::WriteResult ColumnAligner::WriteGathered(
    std::span<const std::string_view> pieces) {
  if (error_) return {0, error_};
  // More than memory can hold: none of it can be taken.
  const std::size_t total = io::TotalSize(pieces);
  if (total > kMaxBytes) return {0, Fail(io::OutOfMemory())};
  io::WriteResult r;
  Position at;
  while (at.piece < pieces.size()) {
    const std::string_view piece = pieces[at.piece];
    // The whole lines of a piece are taken together when they begin a line;
    // a line that goes on into later pieces, or was begun before, line by
    // line.
    std::error_code e;
    if (text_.empty() || text_.back() == '\n') {
      e = TakeLines(piece, at.offset, total, r.written);
    }
    if (!e && at.offset < piece.size()) {
      e = CollectLine(pieces, at, total - r.written, r.written);
    }
    if (e) {
      r.error = Fail(e);
      break;
    }
    if (at.offset == pieces[at.piece].size()) at = {at.piece + 1, 0};
  }
  return r;
}

// Takes the lines of piece from offset on that end in it, offset being where
// a line begins, and moves offset past them; taken counts them, of total
// bytes in the write. The lines with a tab are held; a line without one
// writes out all that is held and goes out itself, straight from piece.
std::error_code ColumnAligner::TakeLines(std::string_view piece,
                                         std::size_t& offset, std::size_t total,
                                         std::size_t& taken) {
  // Kept in locals, which the writes below cannot change.
  const std::size_t start = offset;
  std::size_t at = start;
  std::size_t held = start;  // the lines from here to at have a tab
  std::error_code e;
  for (;;) {
    const LineEnd end = FindLineEnd(piece, at);
    const std::size_t left = total - taken - (held - start);
    if (end.lf == std::string_view::npos) {
      if (!Hold({piece.data() + held, at - held}, left)) {
        e = io::OutOfMemory();
      } else {
        held = at;
      }
      break;
    }
    const std::size_t next = end.lf + 1;
    if (end.tab) {
      at = next;
      continue;
    }
    const std::string_view line(piece.data() + at, end.lf - at);
    if (at > held && !Hold({piece.data() + held, at - held}, left)) {
      e = io::OutOfMemory();
      break;
    }
    held = at = next;
    if (!text_.empty() && (e = WriteOut())) break;
    if (!Emit(line) || !Emit("\n"sv)) {
      e = TakeWriteError();
      break;
    }
  }
  offset = at;
  taken += held - start;
  return e;
}

// Takes the line that begins at `at`, up to and with its line feed or, if
// the write holds none, all that is left (`left` bytes from `at` on); moves
// `at` past it and counts it in taken.
std::error_code ColumnAligner::CollectLine(
    std::span<const std::string_view> pieces, Position& at, std::size_t left,
    std::size_t& taken) {
  const LineSpan line = FindLine(pieces, at.piece, at.offset, tab_held_);
  const Position next{line.last, line.stop};

  // A finished line without a tab closes every block: all that is held
  // goes out, and so does the line, straight from the caller's bytes when
  // nothing of it is held and it lies in one piece.
  const bool fresh = text_.empty() || text_.back() == '\n';
  if (line.ended && !line.tab && fresh && line.parts <= 1) {
    at = next;
    taken += line.size + 1;
    if (!text_.empty()) {
      if (std::error_code e = WriteOut()) return e;
    }
    if (!Emit(line.part) || !Emit("\n"sv)) return TakeWriteError();
    return {};
  }

  const std::size_t bytes = line.size + (line.ended ? 1 : 0);
  if (!MakeRoom(bytes, left)) return io::OutOfMemory();
  for (std::size_t i = at.piece; i <= line.last; ++i) {
    const std::size_t from = i == at.piece ? at.offset : 0;
    const std::size_t to = i == line.last ? line.stop : pieces[i].size();
    (void)text_.Append(pieces[i].substr(from, to - from));  // room is made
  }
  at = next;
  taken += bytes;
  tab_held_ = !line.ended && line.tab;
  if (line.ended && !line.tab) return WriteOut();
  return {};
}

// Room is made for what is taken at once, so that a long line is copied
// once and never regrown. Growing, the room at least doubles, for many
// short lines, but never past what the write could still add (left bytes).
bool ColumnAligner::MakeRoom(std::size_t bytes, std::size_t left) {
  return bytes <= text_.capacity() - text_.size() ||
         text_.Reserve(
             std::max({text_.size() + bytes,
                       std::min(2 * text_.capacity(), text_.size() + left),
                       kFirstCapacity}));
}

bool ColumnAligner::Hold(std::string_view bytes, std::size_t left) {
  if (bytes.empty()) return true;
  if (!MakeRoom(bytes.size(), left)) return false;
  (void)text_.Append(bytes);  // room is made
  return true;
}

std::error_code ColumnAligner::Flush() {
  if (error_) {
    const std::error_code e = error_;
    error_.clear();
    return e;
  }
  return WriteOut();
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
  tab_held_ = false;
  if (text_.capacity() > kKeptCapacity) text_.Release();
  if (pad_.capacity() > kKeptCapacity) pad_.Release();
}

// Writes out the held text and empties the aligner, whatever happens.
std::error_code ColumnAligner::WriteOut() {
  std::error_code e;
  if (!WriteLines(text_.view())) e = TakeWriteError();
  Clear();
  return e;
}

// Measures the blocks of two lines or more, then writes the lines: two
// walks down the text, or three for a table of many blocks, whose widths
// are kept in memory sized by a walk that counts them. False, with the
// failure kept for TakeWriteError(), when a write fails or memory runs out.
bool ColumnAligner::WriteLines(std::string_view text) {
  BlockWalk walk(text);
  std::size_t few[kFewBlocks] = {};
  std::span<std::size_t> widths(few);
  io::Buffer<std::size_t> many;
  if (!MeasureAll(walk, widths, many, settings_)) {
    write_error_ = io::OutOfMemory();
    return false;
  }

  walk.Restart();
  while (walk.NextLine()) {
    for (std::size_t k = 0; k < walk.columns(); ++k) {
      const BlockWalk::Cell cell = walk.NextCell();
      const std::size_t width = cell.block == BlockWalk::kAlone
                                    ? WidthOf(settings_, cell.characters)
                                    : widths[cell.block];
      // A block is at least as wide as each of its cells plus padding.
      assert(width >= cell.characters);
      if (k > 0 && settings_.bars && !Emit("|"sv)) return false;
      if (!Emit(cell.text) || !EmitPadding(width - cell.characters)) {
        return false;
      }
    }
    if (walk.columns() > 0 && settings_.bars && !Emit("|"sv)) return false;
    if (!Emit(walk.rest())) return false;
    if (walk.ended() && !Emit("\n"sv)) return false;
  }
  return true;
}

std::error_code ColumnAligner::TakeWriteError() {
  return std::exchange(write_error_, {});
}

}  // namespace logtable::text
