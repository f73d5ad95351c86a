// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// BlockWalk walks the lines of the aligner's held text and tells, for each
// column cell, the column block it lies in. Both passes of writing out,
// measuring and writing, walk with it, so they cannot disagree about
// blocks. Internal to the aligner.
//
// A line's column cells fall into blocks by how many column cells the lines
// above and below it have: columns [0, continued) come down from above,
// [continued, in_blocks) start here and go on below, and the rest are
// blocks of one cell. Only blocks of two lines or more are numbered, in the
// order the walk meets them: by the line they start on, then by column.
//
//   BlockWalk walk(text);
//   BlockWalk::Line line;
//   while (walk.NextLine(line)) {
//     BlockWalk::Numbers numbers = walk.numbers();
//     scan::Cells cells(text, line.begin, line.scan);
//     for (std::size_t k = 0; k < line.columns; ++k) {
//       const Cell cell = CellOf(text, cells.Next());
//       if (k < line.in_blocks) ... numbers.Of(k) ...
//     }
//     ... Slice(text, cells.at(), line.end) is the trailing cell
//   }
//
// NextLine() returns false at the end and when memory runs out; failed()
// tells which.

#ifndef LOGTABLE_UTILS_TEXT_BLOCK_WALK_HPP_
#define LOGTABLE_UTILS_TEXT_BLOCK_WALK_HPP_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "../io/buffer.hpp"
#include "line_scan.hpp"
#include "slice.hpp"

namespace logtable::text {

// A column cell: its text and its characters (CountCharacters()).
struct Cell {
  std::string_view text;
  std::size_t characters;
};

inline Cell CellOf(std::string_view text, const scan::Cell& c) {
  return {Slice(text, c.begin, c.tab), scan::CharactersOf(text, c)};
}

class BlockWalk {
 public:
  struct Line {
    std::size_t begin = 0;      // where its text begins
    std::size_t end = 0;        // where its line feed is, or the text's end
    bool ended = false;         // by a line feed
    std::size_t columns = 0;    // its column cells
    std::size_t in_blocks = 0;  // the first ones, in numbered blocks
    scan::Line scan;            // what the scanner found of it
  };

  // Columns [column, next run's column) lie in blocks that started on one
  // line, numbered from first on. The runs cover [0, in_blocks). A line
  // can open blocks above those of the line before only by having more
  // tabs, so the runs of n lines hold n^2 / 2 bytes of text: their count
  // grows no faster than the square root of the text.
  struct Run {
    std::size_t column;
    std::size_t first;
  };

  // The numbers of the blocks of a line's first in_blocks cells, to be
  // asked for in order of column.
  class Numbers {
   public:
    Numbers(const Run* run, const Run* end) : run_(run), end_(end) {}
    std::size_t Of(std::size_t k) {
      while (run_ + 1 != end_ && run_[1].column <= k) ++run_;
      return run_->first + (k - run_->column);
    }

   private:
    const Run* run_;
    const Run* end_;
  };

  explicit BlockWalk(std::string_view text) : text_(text), scanner_(text) {
    Restart();
  }

  // Goes back to before the first line, keeping its memory.
  void Restart() {
    next_ = 0;
    below_ = text_.empty() ? scan::Line{0, 0} : scanner_.ScanLine(0);
    columns_ = 0;
    runs_.Clear();
    numbered_ = 0;
  }

  // Moves to the next line; false when there is none, or no memory.
  [[gnu::always_inline]] bool NextLine(Line& line) {
    if (next_ >= text_.size() || failed_) return false;
    line.begin = next_;
    line.scan = below_;
    line.end = below_.end;
    line.ended = below_.end < text_.size();
    const std::size_t above = columns_;
    columns_ = line.columns = below_.tabs;
    next_ = below_.end + 1;
    below_ = next_ < text_.size() ? scanner_.ScanLine(next_) : scan::Line{0, 0};

    const std::size_t continued = std::min(above, columns_);
    line.in_blocks = std::max(continued, std::min(columns_, below_.tabs));
    // Blocks of columns this line does not reach ended above it; the runs
    // begin below the line above's columns, so when it reaches them all,
    // none has.
    if (continued < above) {
      while (!runs_.empty() && runs_.back().column >= continued) {
        runs_.PopBack();
      }
    }
    if (line.in_blocks > continued) {
      if (!runs_.PushBack({continued, numbered_})) {
        failed_ = true;
        return false;
      }
      numbered_ += line.in_blocks - continued;
    }
    return true;
  }

  Numbers numbers() const {
    return {runs_.data(), runs_.data() + runs_.size()};
  }
  bool failed() const { return failed_; }           // out of memory
  std::size_t blocks() const { return numbered_; }  // numbered so far

 private:
  std::string_view text_;
  scan::Scanner scanner_;
  std::size_t next_ = 0;  // where the line below begins
  scan::Line below_{0, 0};
  std::size_t columns_ = 0;  // of the line NextLine() moved to
  io::SmallBuffer<Run, 4> runs_;
  bool failed_ = false;
  std::size_t numbered_ = 0;  // blocks numbered so far
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_BLOCK_WALK_HPP_
