#include "utils/text/column_aligner.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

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
    for (std::size_t j = 0; j < 32; ++j) block += s[i + j] == '\t';
    n += block;
  }
  for (; i < s.size(); ++i) n += s[i] == '\t';
  return n;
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

  explicit BlockWalk(std::string_view text) : text_(text) { Restart(); }

  // Goes back to before the first line, keeping its memory.
  void Restart() {
    next_ = 0;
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
  std::size_t opened() const { return opened_; }    // blocks started here
  // The first column cells, those in blocks of two lines or more.
  std::size_t in_blocks() const { return continued_ + opened_; }

  struct Cell {
    std::string_view text;
    std::size_t block;  // its number, or kAlone
  };

  // The line's next column cell; there are columns() of them.
  Cell NextCell() {
    assert(column_ < columns_ && "more cells taken than the line has");
    const std::size_t tab = line_.find('\t');
    const Cell cell{line_.substr(0, tab), BlockOf(column_++)};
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

  // The line that begins at pos, read a window at a time, so that counting
  // finds in cache what the search for its end has just read.
  Line LineAt(std::size_t pos) const {
    Line l{pos, 0};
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
};

}  // namespace

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings)
    : out_(out), settings_(settings) {}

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
    if (at.offset == pieces[at.piece].size()) {
      at = {at.piece + 1, 0};
      continue;
    }
    if (std::error_code e =
            CollectLine(pieces, at, total - r.written, r.written)) {
      r.error = Fail(e);
      break;
    }
  }
  return r;
}

// Takes the line that begins at `at`, up to and with its line feed or, if
// the write holds none, all that is left (`left` bytes from `at` on); moves
// `at` past it and counts it in taken.
std::error_code ColumnAligner::CollectLine(
    std::span<const std::string_view> pieces, Position& at, std::size_t left,
    std::size_t& taken) {
  // The line ends in piece `last` before `stop`. Once it has a tab, the
  // rest of it need not be searched for one.
  bool tab = tab_held_;
  bool ended = false;
  std::size_t size = 0;   // its bytes, the line feed left out
  std::size_t parts = 0;  // pieces that hold some of them
  std::string_view part;  // the last of those
  std::size_t last = at.piece;
  std::size_t stop = 0;
  for (std::size_t from = at.offset; last < pieces.size(); ++last, from = 0) {
    const std::string_view rest = pieces[last].substr(from);
    const std::size_t lf = rest.find('\n');
    const std::string_view text = rest.substr(0, lf);
    if (!tab) tab = text.find('\t') != std::string_view::npos;
    size += text.size();
    if (!text.empty()) {
      ++parts;
      part = text;
    }
    if (lf != std::string_view::npos) {
      ended = true;
      stop = from + lf + 1;
      break;
    }
  }
  if (!ended) {
    last = pieces.size() - 1;
    stop = pieces[last].size();
  }
  const Position next{last, stop};

  // A finished line without a tab closes every block: all that is held
  // goes out, and so does the line, straight from the caller's bytes when
  // nothing of it is held and it lies in one piece.
  const bool fresh = text_.empty() || text_.back() == '\n';
  if (ended && !tab && fresh && parts <= 1) {
    at = next;
    taken += size + 1;
    std::error_code e;
    if (!text_.empty()) e = WriteOut();
    if (!e) e = Emit(part);
    if (!e) e = Emit("\n"sv);
    return e;
  }

  // Held: room is made for the whole line at once, so that a long line is
  // copied once and never regrown. Growing, the room at least doubles, for
  // many short lines, but never past what this write could still add.
  const std::size_t bytes = size + (ended ? 1 : 0);
  if (bytes > text_.capacity() - text_.size() &&
      !text_.Reserve(
          std::max({text_.size() + bytes,
                    std::min(2 * text_.capacity(), text_.size() + left),
                    kFirstCapacity}))) {
    return io::OutOfMemory();
  }
  for (std::size_t i = at.piece; i <= last; ++i) {
    const std::size_t from = i == at.piece ? at.offset : 0;
    const std::size_t to = i == last ? stop : pieces[i].size();
    (void)text_.Append(pieces[i].substr(from, to - from));  // room is made
  }
  at = next;
  taken += bytes;
  tab_held_ = !ended && tab;
  if (ended && !tab) return WriteOut();
  return {};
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
  const std::error_code e = WriteLines(text_.view());
  Clear();
  return e;
}

// Counts the blocks of two lines or more, measures them, then writes the
// lines: three walks down the text.
std::error_code ColumnAligner::WriteLines(std::string_view text) {
  BlockWalk walk(text);
  std::size_t blocks = 0;
  while (walk.NextLine()) blocks += walk.opened();
  io::Buffer<std::size_t> widths;
  if (walk.failed() || !widths.Assign(blocks, 0)) return io::OutOfMemory();

  // The walks below meet the same blocks as the first, in memory it kept.
  walk.Restart();
  while (walk.NextLine()) {
    for (std::size_t k = 0; k < walk.in_blocks(); ++k) {
      const BlockWalk::Cell cell = walk.NextCell();
      std::size_t& width = widths[cell.block];
      width = std::max(width, WidthOf(CountCharacters(cell.text)));
    }
  }

  walk.Restart();
  while (walk.NextLine()) {
    for (std::size_t k = 0; k < walk.columns(); ++k) {
      const BlockWalk::Cell cell = walk.NextCell();
      const std::size_t own = CountCharacters(cell.text);
      const std::size_t width =
          cell.block == BlockWalk::kAlone ? WidthOf(own) : widths[cell.block];
      // A block is at least as wide as each of its cells plus padding.
      assert(width >= own);
      if (k > 0 && settings_.bars) {
        if (std::error_code e = Emit("|"sv)) return e;
      }
      if (std::error_code e = Emit(cell.text)) return e;
      if (std::error_code e = EmitPadding(width - own)) return e;
    }
    if (walk.columns() > 0 && settings_.bars) {
      if (std::error_code e = Emit("|"sv)) return e;
    }
    if (std::error_code e = Emit(walk.rest())) return e;
    if (walk.ended()) {
      if (std::error_code e = Emit("\n"sv)) return e;
    }
  }
  return {};
}

std::error_code ColumnAligner::Emit(std::string_view bytes) {
  if (bytes.empty()) return {};
  return io::WriteExactly(out_, bytes);
}

std::error_code ColumnAligner::EmitPadding(std::size_t n) {
  while (n > 0) {
    const std::size_t run = std::min(n, kMaxPadRun);
    if (pad_.size() < run && !pad_.Assign(run, settings_.pad_char)) {
      return io::OutOfMemory();
    }
    if (std::error_code e = Emit(pad_.view().substr(0, run))) return e;
    n -= run;
  }
  return {};
}

// Saturates, so that a width is never less than the cell it holds, whatever
// the settings.
std::size_t ColumnAligner::WidthOf(std::size_t characters) const {
  return std::max(settings_.min_width,
                  SaturatingAdd(characters, settings_.padding));
}

}  // namespace logtable::text
