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
//
// BlockWidths keeps a width for each numbered block, 8 bytes each and no
// more: in pieces of 4 KiB that never move, so that growing it copies
// nothing and holds no spare room beyond the last piece (a buffer that
// doubles could hold twice what it needs, which for a table with a block
// every few lines is a good part of the text again). The first piece lies
// inside it, so that a table of up to 512 blocks needs no heap for them.

#ifndef LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
#define LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdlib>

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

class BlockWidths {
 public:
  BlockWidths() { (void)pieces_.PushBack(inside_); }  // fits inside
  BlockWidths(const BlockWidths&) = delete;
  BlockWidths& operator=(const BlockWidths&) = delete;
  ~BlockWidths() { Clear(); }

  std::size_t& operator[](std::size_t n) {
    return pieces_[n / kPiece][n % kPiece];
  }
  std::size_t size() const { return size_; }

  // False, with nothing changed, when memory runs out.
  [[nodiscard]] bool PushBack(std::size_t width) {
    if (size_ / kPiece == pieces_.size()) {
      void* piece = std::malloc(kPiece * sizeof(std::size_t));
      if (piece == nullptr) return false;
      if (!pieces_.PushBack(static_cast<std::size_t*>(piece))) {
        std::free(piece);
        return false;
      }
    }
    (*this)[size_++] = width;
    return true;
  }

  // Empties it and gives its pieces back.
  void Clear() {
    size_ = 0;
    for (std::size_t i = 1; i < pieces_.size(); ++i) std::free(pieces_[i]);
    pieces_.Release();
    (void)pieces_.PushBack(inside_);
  }

 private:
  static constexpr std::size_t kPiece = 512;

  io::SmallBuffer<std::size_t*, 4> pieces_;  // the first is inside_
  std::size_t size_ = 0;
  std::size_t inside_[kPiece];
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
