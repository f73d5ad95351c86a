// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's one line scanner: where each line ends and how many tabs
// it has (Scanner), and where each of a line's column cells ends and how
// many characters it has (Cells). Internal to the aligner.
//
//   scan::Scanner lines(text);
//   const scan::Line l = lines.ScanLine(0);        // the first line
//   scan::Cells cells(text, 0, l);
//   for (std::size_t k = 0; k < l.tabs; ++k) {
//     const scan::Cell c = cells.Next();           // [c.begin, c.tab)
//     std::size_t n = scan::CharactersOf(text, c);
//   }
//   // [cells.at(), l.end) is the line's trailing cell
//
// Each has a plain form, the obvious loop over memchr, and a fast twin
// beside it, whose opening comment gives its gain. LOGTABLE_FAST_PATHS=OFF
// (CMake) builds the plain forms alone, and the tests run in both modes,
// so the twins are held to the same results; LOGTABLE_NO_FAST_LINES or
// LOGTABLE_NO_FAST_CELLS turns one of them off, for bench/aligner.sh.

#ifndef LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
#define LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "slice.hpp"
#include "utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifndef LOGTABLE_FAST_PATHS
#define LOGTABLE_FAST_PATHS 1
#endif

namespace logtable::text::scan {

struct Line {
  std::size_t end = 0;   // where its line feed is, or the text's size
  std::size_t tabs = 0;  // how many tabs come before that
  // Of its first 64 bytes, bit i for byte i: its tabs, its continuation
  // bytes (10xxxxxx) and its lead bytes of two-byte sequences (C2 to DF).
  // Only the fast Scanner sets them, for the fast Cells.
  std::uint64_t tab_bits = 0;
  std::uint64_t continuation_bits = 0;
  std::uint64_t two_bits = 0;
};

inline constexpr std::size_t kUncounted = static_cast<std::size_t>(-1);

struct Cell {
  std::size_t begin;       // where the cell's text begins
  std::size_t tab;         // where its tab is
  std::size_t characters;  // in its text, or kUncounted
};

// The characters of a cell that Cells found: counted by Cells, or now.
inline std::size_t CharactersOf(std::string_view text, const Cell& c) {
  if (c.characters != kUncounted) return c.characters;
  return CountCharacters(Slice(text, c.begin, c.tab));
}

// The tabs in s. Far apart, memchr finds them one after the other; once
// two come close, the rest are compared 32 bytes at a time into a byte
// counter, which the compiler turns into vector compares, as it does not
// std::count. Once a line longer than 64 bytes, so out of the loops.
[[gnu::noinline]] inline std::size_t CountTabs(std::string_view s) {
  std::size_t n = 0;
  std::size_t i = 0;
  for (;;) {
    const auto* tab =
        static_cast<const char*>(std::memchr(s.data() + i, '\t', s.size() - i));
    if (tab == nullptr) return n;
    const auto at = static_cast<std::size_t>(tab - s.data());
    ++n;
    const bool close = at - i < 64;
    i = at + 1;
    if (close) break;
  }
  for (; i + 32 <= s.size(); i += 32) {
    unsigned char block = 0;
    for (std::size_t j = 0; j < 32; ++j) block += s[i + j] == '\t' ? 1 : 0;
    n += block;
  }
  for (; i < s.size(); ++i) n += s[i] == '\t' ? 1 : 0;
  return n;
}

namespace plain {

// Reads the lines of a text.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  // The line that begins at from, which is inside the text.
  Line ScanLine(std::size_t from) const {
    const char* begin = s_.data() + from;
    const auto* lf =
        static_cast<const char*>(std::memchr(begin, '\n', s_.size() - from));
    const char* end = lf != nullptr ? lf : s_.data() + s_.size();
    Line l;
    l.end = static_cast<std::size_t>(end - s_.data());
    l.tabs = CountTabs(std::string_view(begin, l.end - from));
    return l;
  }

 private:
  std::string_view s_;
};

// The column cells of a line of text that begins at `begin`, one by one:
// each Next() finds the tab after the last. The line has as many as tabs.
class Cells {
 public:
  Cells(std::string_view text, std::size_t begin, const Line& /*line*/)
      : text_(text), at_(begin) {}

  Cell Next() {
    const auto* tab = static_cast<const char*>(
        std::memchr(text_.data() + at_, '\t', text_.size() - at_));
    const Cell c{at_, static_cast<std::size_t>(tab - text_.data()), kUncounted};
    at_ = c.tab + 1;
    return c;
  }
  std::size_t at() const { return at_; }  // where the next cell begins

 private:
  std::string_view text_;
  std::size_t at_;
};

}  // namespace plain

namespace fast {

// Masks of 64 bytes of text, bit i for byte i.
struct Masks {
  std::uint64_t lf = 0;
  std::uint64_t tab = 0;
  std::uint64_t continuation = 0;  // 10xxxxxx
  std::uint64_t two = 0;           // C2 to DF
};

inline constexpr std::uint64_t kOnes = 0x0101010101010101;

// The masks are made a chunk at a time: 16 bytes by SSE2 compares where
// there are, else eight in a word, each test marking a byte by its top
// bit.
#if defined(__SSE2__)
inline constexpr std::size_t kChunk = 16;
#else
inline constexpr std::size_t kChunk = 8;
#endif

// The masks of the chunk at p, in their low kChunk bits.
inline Masks ChunkMasks(const char* p) {
#if defined(__SSE2__)
  __m128i v;
  std::memcpy(&v, p, sizeof v);
  const auto bits = [](__m128i x) {
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(x)));
  };
  // Signed, the continuation bytes are those below -64 (0xC0), and the
  // two-byte leads those from -62 (0xC2) to -33 (0xDF).
  return {bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
          bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
          bits(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))),
          bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(-32))))};
#else
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t kHigh = ~kLow7;
  constexpr std::uint64_t kBits1To4 = 0x1E1E1E1E1E1E1E1E;
  // The bytes of w equal to c: a byte of x is 0 exactly when neither adding
  // 0x7F to its low bits nor its own top bit sets the top bit.
  const auto equal = [](std::uint64_t w, unsigned char c) {
    const std::uint64_t x = w ^ (kOnes * c);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
  };
  // The top bits of the bytes moved to the low eight bits: the product
  // moves each byte's to a bit of the top byte of its own, and no two meet.
  const auto gather = [](std::uint64_t marks) {
    return ((marks >> 7) * 0x0102040810204080) >> 56;
  };
  unsigned char b[8];
  std::memcpy(b, p, 8);
  std::uint64_t w = 0;
  for (int k = 7; k >= 0; --k) w = (w << 8) | b[k];
  const std::uint64_t high = w & kHigh;
  const std::uint64_t lead = high & (w << 1);  // 11xxxxxx
  // 110xxxxx, but not C0 or C1, which begin only overlong forms.
  const std::uint64_t two = lead & ~(w << 2) & ((w & kBits1To4) + kLow7);
  return {gather(equal(w, '\n')), gather(equal(w, '\t')), gather(high & ~lead),
          gather(two)};
#endif
}

// m with the masks of c added from bit `at` on.
inline void Add(Masks& m, const Masks& c, std::size_t at) {
  m.lf |= c.lf << at;
  m.tab |= c.tab << at;
  m.continuation |= c.continuation << at;
  m.two |= c.two << at;
}

// The masks of the 64 bytes at p.
inline Masks MasksOf(const char* p) {
  Masks m;
  for (std::size_t i = 0; i < 64; i += kChunk) Add(m, ChunkMasks(p + i), i);
  return m;
}

// The masks of the fewer than 64 bytes of s from `at` on: whole chunks,
// then the chunk that ends s, moved down past what is already made, or,
// for a text shorter than a chunk, a copy of it padded with zeros. Out of
// the loops that inline the rest.
[[gnu::noinline]] inline Masks LastMasks(std::string_view s, std::size_t at) {
  const std::size_t n = s.size() - at;
  Masks m;
  std::size_t i = 0;
  for (; i + kChunk <= n; i += kChunk) Add(m, ChunkMasks(s.data() + at + i), i);
  if (i == n) return m;
  if (s.size() >= kChunk) {
    Masks c = ChunkMasks(s.data() + s.size() - kChunk);
    const std::size_t skip = kChunk - (n - i);
    c = {c.lf >> skip, c.tab >> skip, c.continuation >> skip, c.two >> skip};
    Add(m, c, i);
    return m;
  }
  char chunk[kChunk] = {};
  std::memcpy(chunk, s.data() + at, n);
  Add(m, ChunkMasks(chunk), 0);
  return m;
}

// The masks of the 64 bytes of s from `at` on; bytes past its end are 0.
inline Masks MasksAt(std::string_view s, std::size_t at) {
  if (at >= s.size()) return {};
  if (s.size() - at >= 64) return MasksOf(s.data() + at);
  return LastMasks(s, at);
}

// MasksAt() where a long line's cells go on, out of the loops: once for
// each 64 bytes of such a line.
[[gnu::noinline]] inline Masks NextMasks(std::string_view s, std::size_t at) {
  return MasksAt(s, at);
}

// The bits set in x (std::popcount needs an instruction that x86-64 does
// not promise, and calls a function without it).
inline std::size_t Count(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((x * kOnes) >> 56);
}

// plain::Scanner, reading the text in blocks of 64 bytes, each made into
// masks once. A line is found and its tabs counted by a few operations on
// the masks of the 64 bytes from its start, with no call, and its bits are
// kept for Cells; past them, memchr finds the line feed and vector
// compares count the tabs. Lines are best read in order: the scanner keeps
// the last two blocks. Inlined, so that what a caller does not use of a
// Line is not made.
//
// Measured by bench/run.sh (callgrind, instructions per byte of a 1 MiB
// text; the build with both fast paths off over the one with the cells'
// alone off): a text of line feeds alone takes 1.52 times as many
// instructions without it, tables 1.00 to 1.22 times, plain text lines
// 1.09 times.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  [[gnu::always_inline]] Line ScanLine(std::size_t from) {
    const std::size_t shift = from % 64;
    const Masks& first = BlockAt(from / 64);
    // Most short lines end in the block they begin in.
    if (const std::uint64_t lf = first.lf >> shift; lf != 0) {
      return Short(from, lf, first.tab >> shift, first.continuation >> shift,
                   first.two >> shift);
    }
    const Masks& second = BlockAt(from / 64 + 1);
    const auto join = [shift](std::uint64_t lo, std::uint64_t hi) {
      return shift == 0 ? lo : (lo >> shift) | (hi << (64 - shift));
    };
    const std::uint64_t lf = join(first.lf, second.lf);
    const std::uint64_t tab = join(first.tab, second.tab);
    const std::uint64_t continuation =
        join(first.continuation, second.continuation);
    const std::uint64_t two = join(first.two, second.two);
    if (lf != 0) return Short(from, lf, tab, continuation, two);
    Line l;
    l.tab_bits = tab;
    l.continuation_bits = continuation;
    l.two_bits = two;
    const std::size_t rest = std::min(from + 64, s_.size());
    const std::size_t found = s_.find('\n', rest);
    l.end = found == std::string_view::npos ? s_.size() : found;
    l.tabs = Count(tab) + CountTabs(Slice(s_, rest, l.end));
    return l;
  }

 private:
  // A line of at most 64 bytes: lf holds its line feed.
  static Line Short(std::size_t from, std::uint64_t lf, std::uint64_t tab,
                    std::uint64_t continuation, std::uint64_t two) {
    const std::uint64_t before = (lf & -lf) - 1;
    Line l;
    l.end = from + static_cast<std::size_t>(std::countr_zero(lf));
    l.tab_bits = tab & before;
    l.continuation_bits = continuation & before;
    l.two_bits = two & before;
    l.tabs = l.tab_bits == 0 ? 0 : Count(l.tab_bits);
    return l;
  }

  struct Block {
    std::size_t index = static_cast<std::size_t>(-1);
    Masks masks;
  };

  const Masks& BlockAt(std::size_t b) {
    Block& slot = blocks_[b % 2];
    if (slot.index != b) {
      slot.index = b;
      slot.masks = MasksAt(s_, b * 64);
    }
    return slot.masks;
  }

  std::string_view s_;
  Block blocks_[2];
};

// plain::Cells, but the tabs come from masks, with no search: those of the
// line's first 64 bytes from its scan, and then those of each 64 bytes
// after, made as the cells reach them. A cell longer than 64 bytes is
// searched for its tab by memchr. The same masks count a cell's characters
// without decoding when its every continuation byte ends a two-byte
// sequence (Latin, Greek, Cyrillic, Hebrew, Arabic): it has as many as it
// has bytes that are not continuation bytes. Any other cell, and a cell
// across two blocks, is left uncounted.
//
// Measured by bench/run.sh (the build with the cells' fast path off over
// the one with all on): tables take 1.16 to 1.86 times as many
// instructions without it (1.45 for cells of two-byte UTF-8, 1.37 for
// cells of one character), text without tabs the same.
class Cells {
 public:
  Cells(std::string_view text, std::size_t begin, const Line& line)
      : text_(text),
        base_(begin),
        at_(begin),
        tabs_(line.tab_bits),
        continuation_(line.continuation_bits),
        two_(line.two_bits) {}

  [[gnu::always_inline]] Cell Next() {
    if (tabs_ == 0) Refill();
    const auto i = static_cast<std::size_t>(std::countr_zero(tabs_));
    // The bits of the bytes up to the tab; those of earlier cells are
    // cleared already.
    const std::uint64_t before = tabs_ ^ (tabs_ - 1);
    tabs_ &= tabs_ - 1;
    const std::uint64_t continuation = continuation_ & before;
    const std::uint64_t two = two_ & before;
    continuation_ &= ~before;
    two_ &= ~before;
    Cell c{at_, base_ + i, kUncounted};
    if (!across_) {
      if (continuation == 0) {
        c.characters = c.tab - c.begin;
      } else if ((continuation & ~(two << 1)) == 0) {
        c.characters = c.tab - c.begin - Count(continuation);
      }
    }
    across_ = false;
    at_ = c.tab + 1;
    return c;
  }
  std::size_t at() const { return at_; }

 private:
  // Moves the masks on to the next 64 bytes that hold a tab; the line holds
  // one more.
  [[gnu::always_inline]] void Refill() {
    across_ = true;
    std::size_t next = base_ + 64;
    Masks m = NextMasks(text_, next);
    if (m.tab == 0) {
      const auto* tab = static_cast<const char*>(std::memchr(
          text_.data() + next + 64, '\t', text_.size() - next - 64));
      next = static_cast<std::size_t>(tab - text_.data());
      m = NextMasks(text_, next);
    }
    base_ = next;
    tabs_ = m.tab;
    continuation_ = m.continuation;
    two_ = m.two;
  }

  std::string_view text_;
  std::size_t base_;  // where the bytes the masks are of begin
  std::size_t at_;
  // Of the bytes from base_ on: the tabs not yet taken, and the bytes of
  // cells not yet taken.
  std::uint64_t tabs_;
  std::uint64_t continuation_;
  std::uint64_t two_;
  bool across_ = false;  // the next cell began before base_
};

}  // namespace fast

#if LOGTABLE_FAST_PATHS && !defined(LOGTABLE_NO_FAST_LINES)
using fast::Scanner;
#else
using plain::Scanner;
#endif
// The fast Cells reads the bits that only the fast Scanner sets.
#if LOGTABLE_FAST_PATHS && !defined(LOGTABLE_NO_FAST_LINES) && \
    !defined(LOGTABLE_NO_FAST_CELLS)
using fast::Cells;
#else
using plain::Cells;
#endif

}  // namespace logtable::text::scan

#endif  // LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
