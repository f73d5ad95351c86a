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
// more: the first 512 inside it, so that a table of up to 512 blocks needs
// no heap for them, the others in pieces of 64 KiB that never move once
// full, so that growing copies no more than the last piece and holds no
// more spare room than it (a buffer that doubles could hold twice what it
// needs, which for a table with a block every few lines is a good part of
// the text again).

#ifndef LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
#define LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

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

  // Back to before the first line, keeping its memory.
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
  ~BlockWidths() { FreePieces(); }

  std::size_t& operator[](std::size_t n) {
    return pieces_[n / kPiece][n % kPiece];
  }
  std::size_t size() const { return size_; }

  // False, with nothing changed, when memory runs out.
  [[nodiscard]] bool PushBack(std::size_t width) {
    // The widths in the last piece fill its room.
    if (size_ - (pieces_.size() - 1) * kPiece == room_ && !MakeRoom()) {
      return false;
    }
    (*this)[size_++] = width;
    return true;
  }

  // Empties it and gives its pieces back, and the list of them.
  void Clear() {
    size_ = 0;
    if (pieces_.size() == 1 && room_ == kInside) return;  // never grew
    FreePieces();
    pieces_.Release();
    (void)pieces_.PushBack(inside_);  // fits inside
    room_ = kInside;
  }

 private:
  static constexpr std::size_t kInside = 512;
  static constexpr std::size_t kPiece = 8192;  // 64 KiB

  // Room for the next width: the last piece, which begins with room for
  // 512 and doubles up to its whole size (the first one moves out of the
  // aligner as it does), or a new one.
  bool MakeRoom() {
    if (room_ == kPiece) {  // full: a new piece
      void* piece = std::malloc(kInside * sizeof(std::size_t));
      if (piece == nullptr) return false;
      if (!pieces_.PushBack(static_cast<std::size_t*>(piece))) {
        std::free(piece);
        return false;
      }
      room_ = kInside;
      return true;
    }
    const std::size_t room = std::min(2 * room_, kPiece);
    std::size_t*& last = pieces_.back();
    void* piece = last == inside_
                      ? std::malloc(room * sizeof(std::size_t))
                      : std::realloc(last, room * sizeof(std::size_t));
    if (piece == nullptr) return false;
    if (last == inside_) std::memcpy(piece, inside_, sizeof inside_);
    last = static_cast<std::size_t*>(piece);
    room_ = room;
    return true;
  }

  void FreePieces() {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (pieces_[i] != inside_) std::free(pieces_[i]);
    }
  }

  std::size_t inside_[kInside];
  io::SmallBuffer<std::size_t*, 4> pieces_;  // of kPiece widths each
  std::size_t size_ = 0;
  std::size_t room_ = kInside;  // of the last piece
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
