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
// BlockWidths keeps, for each numbered block, the cell width of its
// widest cell, 4 bytes each: the first 1,024 inside it, so that a
// table of up to 1,024 blocks needs no heap for them, the others in pieces
// of 64 KiB that never move once full, so that growing copies no more than
// the last piece and holds no more spare room than it (a buffer that
// doubles could hold twice what it needs, which for a table with a block
// every few lines is a good part of the text again). A width that does not
// fit in 4 bytes, a cell of 4 GiB of text or more, is kept in a short list
// of its own, in order of blocks, 16 bytes each.
//
//   BlockWidths widths;
//   if (!widths.PushBack(7)) return OutOfMemory();     // block 0, 7 wide
//   if (!widths.Widen(0, 9)) return OutOfMemory();     // now 9
//   std::size_t w = widths[0];                         // 9

#ifndef LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
#define LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "../io/buffer.hpp"

namespace logtable::text {

class BlockNumbers {
 public:
  // Columns [column, next group's column) lie in blocks that started on one
  // line, numbered from first on. A line can open blocks above those of
  // the line before only by having more tabs, so the groups of n lines hold
  // n^2 / 2 bytes of text: their count grows no faster than the square
  // root of the text.
  struct Group {
    std::size_t column;
    std::size_t first;
  };

  class Reader {
   public:
    Reader(const Group* group, const Group* end) : group_(group), end_(end) {}
    std::size_t Of(std::size_t k) {
      while (group_ + 1 != end_ && group_[1].column <= k) ++group_;
      return group_->first + (k - group_->column);
    }

   private:
    const Group* group_;
    const Group* end_;
  };

  // The numbers of the blocks that come down to the next line.
  Reader reader() const {
    return {groups_.data(), groups_.data() + groups_.size()};
  }

  // The number the next block started gets; as many have been numbered.
  std::size_t next() const { return next_; }

  // Inline in every unit that ends lines, however many.
  [[nodiscard, gnu::always_inline]] bool EndLine(std::size_t above,
                                                 std::size_t tabs,
                                                 std::size_t below) {
    const std::size_t continued = std::min(above, tabs);
    // Blocks of columns this line does not reach ended above it.
    if (continued < above) {
      while (!groups_.empty() && groups_.back().column >= continued) {
        groups_.PopBack();
      }
    }
    if (tabs > continued && below > continued) {
      if (!groups_.PushBack({continued, next_})) return false;
      next_ += std::min(tabs, below) - continued;
    }
    return true;
  }

  // Back to before the first line, keeping its memory.
  void Clear() {
    groups_.Clear();
    next_ = 0;
  }
  std::size_t capacity() const { return groups_.capacity(); }
  void Release() { groups_.Release(); }

 private:
  io::SmallBuffer<Group, 4> groups_;
  std::size_t next_ = 0;
};

template <class Narrow>
class BasicBlockWidths {
  static_assert(std::is_unsigned_v<Narrow> &&
                sizeof(Narrow) <= sizeof(std::size_t));

 public:
  BasicBlockWidths() { (void)pieces_.PushBack(inside_); }  // fits inside
  BasicBlockWidths(const BasicBlockWidths&) = delete;
  BasicBlockWidths& operator=(const BasicBlockWidths&) = delete;
  ~BasicBlockWidths() { FreePieces(); }

  std::size_t operator[](std::size_t n) const {
    const Narrow width = At(n);
    return width != kWide ? width : WideOf(n);
  }
  std::size_t size() const { return size_; }

  // Makes block n at least width wide. False, with nothing changed, when
  // memory runs out.
  [[nodiscard]] bool Widen(std::size_t n, std::size_t width) {
    Narrow& at = At(n);
    if (width <= at) return true;
    if (width < kWide) {
      at = static_cast<Narrow>(width);
      return true;
    }
    return WidenWide(n, width);
  }

  // False, with nothing changed, when memory runs out.
  [[nodiscard]] bool PushBack(std::size_t width) {
    // The widths in the last piece fill its room.
    if (size_ - (pieces_.size() - 1) * kPiece == room_ && !MakeRoom()) {
      return false;
    }
    Narrow& at = At(size_);
    if (width < kWide) {
      at = static_cast<Narrow>(width);
    } else {
      at = 0;
      if (!WidenWide(size_, width)) return false;
    }
    ++size_;
    return true;
  }

  // Empties it and gives its pieces back, and the list of them.
  void Clear() {
    size_ = 0;
    wide_.Release();
    if (pieces_.size() == 1 && room_ == kInside) return;  // never grew
    FreePieces();
    pieces_.Release();
    (void)pieces_.PushBack(inside_);  // fits inside
    room_ = kInside;
  }

 private:
  // A width of kWide or more is kept apart, in order of blocks.
  static constexpr Narrow kWide = std::numeric_limits<Narrow>::max();
  struct Wide {
    std::size_t block;
    std::size_t width;
  };

  static constexpr std::size_t kInside = 4096 / sizeof(Narrow);
  static constexpr std::size_t kPiece = 65536 / sizeof(Narrow);

  Narrow& At(std::size_t n) { return pieces_[n / kPiece][n % kPiece]; }
  const Narrow& At(std::size_t n) const {
    return pieces_[n / kPiece][n % kPiece];
  }

  const Wide* FindWide(std::size_t n) const {
    return std::lower_bound(
        wide_.data(), wide_.data() + wide_.size(), n,
        [](const Wide& w, std::size_t block) { return w.block < block; });
  }

  // Out of line, as the way to them is: only a cell of 4 GiB comes here.
  [[gnu::cold, gnu::noinline]] std::size_t WideOf(std::size_t n) const {
    return FindWide(n)->width;
  }

  [[gnu::cold, gnu::noinline]] bool WidenWide(std::size_t n,
                                              std::size_t width) {
    Narrow& at = At(n);
    const auto i = static_cast<std::size_t>(FindWide(n) - wide_.data());
    if (at == kWide) {
      wide_[i].width = std::max(wide_[i].width, width);
      return true;
    }
    if (!wide_.PushBack({n, width})) return false;
    Wide* place = wide_.data() + i;
    std::memmove(place + 1, place, (wide_.size() - 1 - i) * sizeof(Wide));
    *place = {n, width};
    at = kWide;
    return true;
  }

  // Room for the next width: the last piece, which begins with the room
  // inside and doubles up to its whole size (the first one moves out of
  // the aligner as it does), or a new one.
  bool MakeRoom() {
    if (room_ == kPiece) {  // full: a new piece
      void* piece = std::malloc(kInside * sizeof(Narrow));
      if (piece == nullptr) return false;
      if (!pieces_.PushBack(static_cast<Narrow*>(piece))) {
        std::free(piece);
        return false;
      }
      room_ = kInside;
      return true;
    }
    const std::size_t room = std::min(2 * room_, kPiece);
    Narrow*& last = pieces_.back();
    void* piece = last == inside_ ? std::malloc(room * sizeof(Narrow))
                                  : std::realloc(last, room * sizeof(Narrow));
    if (piece == nullptr) return false;
    if (last == inside_) std::memcpy(piece, inside_, sizeof inside_);
    last = static_cast<Narrow*>(piece);
    room_ = room;
    return true;
  }

  void FreePieces() {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (pieces_[i] != inside_) std::free(pieces_[i]);
    }
  }

  Narrow inside_[kInside];
  io::SmallBuffer<Narrow*, 4> pieces_;  // of kPiece widths each
  io::SmallBuffer<Wide, 1> wide_;
  std::size_t size_ = 0;
  std::size_t room_ = kInside;  // of the last piece
};

// 4 bytes a block: a width of 2^32 - 1 characters or more needs as many
// bytes of text, so there are at most a few.
using BlockWidths = BasicBlockWidths<std::uint32_t>;

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_BLOCK_NUMBERS_HPP_
