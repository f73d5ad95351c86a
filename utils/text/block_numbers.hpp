// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// BlockNumbers numbers the aligner's column blocks of two lines or more,
// line by line, the one place that does: taking lines and writing them out
// both go down the same lines with it, so they cannot disagree. Internal to
// the aligner.
//
// A line's column cells fall into blocks by how many column cells the
// lines above and below it have: columns [0, continued) come down from
// above, [continued, in_blocks) start here and go on below, and the rest
// are blocks of one cell. Blocks are numbered in the order they start: by
// line, then by column.
//
//   BlockNumbers numbers;
//   for each line, with `above` and `below` the column cells of its
//   neighbours and `tabs` its own:
//     BlockNumbers::Reader r = numbers.reader();
//     for each of its column cells k:
//       if (k < above)       the block r.Of(k)       (asked in order of k)
//       else if (k < below)  the block numbers.next() + (k - above)
//       else                 a block of this cell alone
//     numbers.EndLine(above, tabs, below);  // below only read if tabs > above
//
// EndLine() fails only when memory runs out.

#ifndef LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
#define LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_

#include <algorithm>
#include <cstddef>

#include "../io/buffer.hpp"

namespace logtable::text {

class BlockNumbers {
 public:
  // Columns [column, next run's column) lie in blocks that started on one
  // line, numbered from first on. A line can open blocks above those of
  // the line before only by having more tabs, so the runs of n lines hold
  // n^2 / 2 bytes of text: their count grows no faster than the square
  // root of the text.
  struct Run {
    std::size_t column;
    std::size_t first;
  };

  class Reader {
   public:
    Reader(const Run* run, const Run* end) : run_(run), end_(end) {}
    std::size_t Of(std::size_t k) {
      while (run_ + 1 != end_ && run_[1].column <= k) ++run_;
      return run_->first + (k - run_->column);
    }

   private:
    const Run* run_;
    const Run* end_;
  };

  // The numbers of the blocks that come down to the next line.
  Reader reader() const { return {runs_.data(), runs_.data() + runs_.size()}; }

  // The number the next block started gets; as many have been numbered.
  std::size_t next() const { return next_; }

  [[nodiscard]] bool EndLine(std::size_t above, std::size_t tabs,
                             std::size_t below) {
    const std::size_t continued = std::min(above, tabs);
    // Blocks of columns this line does not reach ended above it.
    if (continued < above) {
      while (!runs_.empty() && runs_.back().column >= continued) {
        runs_.PopBack();
      }
    }
    if (tabs > continued && below > continued) {
      if (!runs_.PushBack({continued, next_})) return false;
      next_ += std::min(tabs, below) - continued;
    }
    return true;
  }

  // Back to before the first line; true when it holds much memory.
  void Clear() {
    runs_.Clear();
    next_ = 0;
  }
  std::size_t capacity() const { return runs_.capacity(); }
  void Release() { runs_.Release(); }

 private:
  io::SmallBuffer<Run, 4> runs_;
  std::size_t next_ = 0;
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
