// BlockWalk walks the lines of the aligner's held text and tells, for each
// column cell, the column block it lies in. Both passes of writing out,
// measuring and writing, walk with it, so they cannot disagree about
// blocks. Internal to the aligner.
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

#ifndef LOGTABLE_UTILS_TEXT_BLOCK_WALK_HPP_
#define LOGTABLE_UTILS_TEXT_BLOCK_WALK_HPP_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string_view>

#include "utils/io/buffer.hpp"
#include "utils/text/line_scan.hpp"
#include "utils/text/utf8.hpp"

namespace logtable::text {

class BlockWalk {
 public:
  static constexpr std::size_t kAlone = static_cast<std::size_t>(-1);

  explicit BlockWalk(std::string_view text) : text_(text) { Restart(); }

  // Goes back to before the first line, keeping its memory.
  void Restart() {
    next_ = 0;
    below_ = text_.empty() ? scan::Line{0, 0} : scan::ScanLine(text_, 0);
    columns_ = 0;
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
    below_ = next_ < text_.size() ? scan::ScanLine(text_, next_)
                                  : scan::Line{0, 0};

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
    const std::size_t tab = scan::FindTab(line_);
    const std::string_view text = line_.substr(0, tab);
    line_.remove_prefix(tab + 1);
    return {text, CountCharacters(text), BlockOf(column_++)};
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
  scan::Line below_{0, 0};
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

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_BLOCK_WALK_HPP_
