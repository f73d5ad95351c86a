// The aligner's one line scanner: where a line ends and how many tabs it
// has, and where a cell's tab is. Internal to the aligner.
//
// Each function has a plain form, the obvious loop over memchr, and a fast
// twin beside it. LOGTABLE_FAST_PATHS=OFF (CMake) builds the plain forms
// alone, and the tests run in both modes, so that each twin is held to the
// same results; LOGTABLE_NO_FAST_LINES or LOGTABLE_NO_FAST_CELLS turns one
// off, for bench/aligner.sh to measure its gain.

#ifndef LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
#define LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "utils/text/utf8.hpp"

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
  // Of its first 64 bytes, bit i for byte i: its tabs, and its bytes that
  // are not ASCII. Only the fast scanner sets them.
  std::uint64_t tab_bits = 0;
  std::uint64_t high_bits = 0;
};

struct Cell {
  std::size_t begin;  // where the cell's text begins
  std::size_t tab;    // where its tab is
  bool ascii;         // its bytes are ASCII (false: not looked at)
};

namespace plain {

// Reads the lines of a text, in any order.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  // The line that begins at from, which is inside the text.
  Line ScanLine(std::size_t from) {
    const char* begin = s_.data() + from;
    const auto* lf =
        static_cast<const char*>(std::memchr(begin, '\n', s_.size() - from));
    const char* end = lf != nullptr ? lf : s_.data() + s_.size();
    return {static_cast<std::size_t>(end - s_.data()),
            static_cast<std::size_t>(std::count(begin, end, '\t'))};
  }

 private:
  std::string_view s_;
};

// The column cells of a line of text that ScanLine() scanned from begin,
// one by one: each Next() finds the tab after the last.
class Cells {
 public:
  Cells(std::string_view text, std::size_t begin, const Line& /*line*/)
      : text_(text), at_(begin) {}

  Cell Next() {
    const auto* tab = static_cast<const char*>(
        std::memchr(text_.data() + at_, '\t', text_.size() - at_));
    const Cell c{at_, static_cast<std::size_t>(tab - text_.data()), false};
    at_ = c.tab + 1;
    return c;
  }
  std::size_t at() const { return at_; }  // where the next cell begins

 private:
  std::string_view text_;
  std::size_t at_;
};

// The characters of a cell that Cells found.
inline std::size_t CharactersOf(std::string_view text, const Cell& c) {
  const std::string_view cell(text.data() + c.begin, c.tab - c.begin);
  return c.ascii ? cell.size() : CountCharacters(cell);
}

}  // namespace plain

namespace fast {

// Short lines and cells are read a word of eight bytes at a time: a word
// holds the bytes in text order from its low byte up, and a test of the
// word marks each byte it finds by that byte's top bit.
inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
inline constexpr std::uint64_t kHigh = ~kLow7;
inline constexpr std::uint64_t kBits1To4 = 0x1E1E1E1E1E1E1E1E;

// Lines and cells are read word by word for this many bytes, then by
// memchr.
inline constexpr std::size_t kShort = 64;

// The eight bytes of s from i on (i < s.size()), with 0 for bytes past its
// end.
inline std::uint64_t WordAt(std::string_view s, std::size_t i) {
  std::uint64_t w = 0;
  if (i + 8 <= s.size()) {
    std::memcpy(&w, s.data() + i, 8);
  } else if (s.size() >= 8) {
    // The last eight bytes, moved down past those before i.
    std::memcpy(&w, s.data() + s.size() - 8, 8);
    if constexpr (std::endian::native == std::endian::big) {
      w = __builtin_bswap64(w);
    }
    return w >> (8 * (i + 8 - s.size()));
  } else {
    for (std::size_t k = s.size(); k-- > i;) {
      w = (w << 8) | static_cast<unsigned char>(s[k]);
    }
    return w;
  }
  if constexpr (std::endian::native == std::endian::big) {
    w = __builtin_bswap64(w);
  }
  return w;
}

// The bytes of w equal to c.
inline std::uint64_t Marks(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
  // A byte of x is 0 exactly when neither adding 0x7F to its low bits nor
  // its own top bit sets the top bit; no carry crosses into the next byte.
  return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

inline std::size_t CountMarks(std::uint64_t marks) {
  return static_cast<std::size_t>(((marks >> 7) * kOnes) >> 56);
}

// Where the first marked byte is; marks is not 0.
inline std::size_t FirstMark(std::uint64_t marks) {
  return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// The bits below the first mark: those of the bytes before the first marked
// one, and the mark's own byte's low bits; all, if nothing is marked.
inline std::uint64_t BeforeFirst(std::uint64_t marks) {
  return (marks & -marks) - 1;
}

// The tabs in s, compared 32 bytes at a time into a byte counter, which the
// compiler turns into vector compares, as it does not std::count.
inline std::size_t CountTabs(std::string_view s) {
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

// The marked bytes of a word as the low eight bits, bit i for byte i: the
// multiplication moves each byte's mark to a bit of the top byte of its
// own, and no two products meet.
inline std::uint64_t Gather(std::uint64_t marks) {
  return ((marks >> 7) * 0x0102040810204080) >> 56;
}

// The line feeds, tabs and bytes that are not ASCII of 64 bytes of text,
// bit i for byte i.
struct Masks {
  std::uint64_t lf = 0;
  std::uint64_t tab = 0;
  std::uint64_t high = 0;
};

// The masks of the 64 bytes at p: by SSE2 compares where there are, else a
// word of eight bytes at a time.
inline Masks MasksOf(const char* p) {
  Masks m;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  for (int i = 0; i < 64; i += 16) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    const auto bits = [](__m128i x) {
      return static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(x)));
    };
    m.lf |= bits(_mm_cmpeq_epi8(v, lf)) << i;
    m.tab |= bits(_mm_cmpeq_epi8(v, tab)) << i;
    m.high |= bits(v) << i;
  }
#else
  for (int i = 0; i < 64; i += 8) {
    const std::uint64_t w = WordAt(std::string_view(p + i, 8), 0);
    m.lf |= Gather(Marks(w, '\n')) << i;
    m.tab |= Gather(Marks(w, '\t')) << i;
    m.high |= Gather(w & kHigh) << i;
  }
#endif
  return m;
}

// The bits set in x.
inline std::size_t Count(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((x * kOnes) >> 56);
}

// plain::Scanner, reading the text in blocks of 64 bytes, each made into
// masks once: a line is found and its tabs counted by a few operations on
// the masks of the 64 bytes from its start, with no call, and its bits are
// set for Cells. Past 64 bytes, memchr finds the line feed and vector
// compares count the tabs. Lines are best read in order: the scanner keeps
// the last two blocks.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  [[gnu::always_inline]] Line ScanLine(std::size_t from) {
    const std::size_t shift = from % 64;
    const Masks& first = BlockAt(from / 64);
    Line l;
    // Most short lines end in the block they begin in.
    if (const std::uint64_t lf = first.lf >> shift; lf != 0) {
      const std::uint64_t before = (lf & -lf) - 1;
      l.end = from + static_cast<std::size_t>(std::countr_zero(lf));
      l.tab_bits = (first.tab >> shift) & before;
      l.high_bits = (first.high >> shift) & before;
      l.tabs = Count(l.tab_bits);
      return l;
    }
    const Masks m = Window(from);
    if (m.lf != 0) {
      const std::uint64_t before = (m.lf & -m.lf) - 1;
      l.end = from + static_cast<std::size_t>(std::countr_zero(m.lf));
      l.tab_bits = m.tab & before;
      l.high_bits = m.high & before;
      l.tabs = Count(l.tab_bits);
      return l;
    }
    l.tab_bits = m.tab;
    l.high_bits = m.high;
    const std::size_t rest = std::min(from + 64, s_.size());
    const std::size_t lf = s_.find('\n', rest);
    l.end = lf == std::string_view::npos ? s_.size() : lf;
    l.tabs = Count(m.tab) + CountTabs(s_.substr(rest, l.end - rest));
    return l;
  }

 private:
  struct Block {
    std::size_t index = static_cast<std::size_t>(-1);
    Masks masks;
  };

  // The masks of the 64 bytes from `from` on; bytes past the text are 0.
  Masks Window(std::size_t from) {
    const std::size_t b = from / 64;
    const std::size_t shift = from % 64;
    const Masks& low = BlockAt(b);
    if (shift == 0) return low;
    const Masks& high = BlockAt(b + 1);
    const auto join = [shift](std::uint64_t lo, std::uint64_t hi) {
      return (lo >> shift) | (hi << (64 - shift));
    };
    return {join(low.lf, high.lf), join(low.tab, high.tab),
            join(low.high, high.high)};
  }

  const Masks& BlockAt(std::size_t b) {
    Block& slot = blocks_[b % 2];
    if (slot.index != b) {
      slot.index = b;
      slot.masks = Load(b);
    }
    return slot.masks;
  }

  Masks Load(std::size_t b) const {
    const std::size_t at = b * 64;
    if (at >= s_.size()) return {};
    if (s_.size() - at >= 64) return MasksOf(s_.data() + at);
    // The last bytes, in a block of their own padded with zeros.
    char last[64] = {};
    std::memcpy(last, s_.data() + at, s_.size() - at);
    return MasksOf(last);
  }

  std::string_view s_;
  Block blocks_[2];
};

// plain::Cells, but the tabs among the first 64 bytes come from the line's
// bits, with no search, and so does whether a cell there is ASCII.
class Cells {
 public:
  Cells(std::string_view text, std::size_t begin, const Line& line)
      : text_(text),
        base_(begin),
        at_(begin),
        tabs_(line.tab_bits),
        high_(line.high_bits) {}

  Cell Next() {
    if (tabs_ != 0) {
      const auto i = static_cast<std::size_t>(std::countr_zero(tabs_));
      // The bits of the bytes up to the tab; those of earlier cells are
      // cleared already.
      const std::uint64_t before = tabs_ ^ (tabs_ - 1);
      tabs_ &= tabs_ - 1;
      const Cell c{at_, base_ + i, (high_ & before) == 0};
      high_ &= ~before;
      at_ = c.tab + 1;
      return c;
    }
    // Past the first 64 bytes.
    const std::size_t from = std::max(at_, base_ + kShort);
    const auto* tab = static_cast<const char*>(
        std::memchr(text_.data() + from, '\t', text_.size() - from));
    const Cell c{at_, static_cast<std::size_t>(tab - text_.data()), false};
    at_ = c.tab + 1;
    return c;
  }
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t base_;  // where the line begins
  std::size_t at_;
  std::uint64_t tabs_;  // the tabs among the first 64 bytes not yet taken
  std::uint64_t high_;  // the bytes not ASCII among them, not yet taken
};

// plain::CharactersOf() without decoding, for a cell whose every
// continuation byte ends a two-byte sequence (a lead byte C2 to DF, then
// one continuation byte: Latin, Greek, Cyrillic, Hebrew, Arabic): such a
// cell is as many characters as it has bytes that are not continuation
// bytes. It reads the cell a word at a time; any other cell is left to
// CountCharacters().
inline std::size_t CharactersOf(std::string_view text, const Cell& c) {
  const std::size_t size = c.tab - c.begin;
  if (c.ascii) return size;
  std::size_t continuations = 0;
  std::uint64_t carry = 0;  // a two-byte lead byte ended the word before
  for (std::size_t i = c.begin; i < c.tab; i += 8) {
    std::uint64_t w = WordAt(text, i);
    if (c.tab - i < 8) w &= (std::uint64_t{1} << (8 * (c.tab - i))) - 1;
    const std::uint64_t high = w & kHigh;
    const std::uint64_t lead = high & (w << 1);  // 11xxxxxx
    const std::uint64_t continuation = high & ~lead;
    // 110xxxxx, but not C0 or C1, which begin only overlong forms.
    const std::uint64_t two = lead & ~(w << 2) & ((w & kBits1To4) + kLow7);
    if ((continuation & ~((two << 8) | carry)) != 0) {
      return CountCharacters(text.substr(c.begin, size));
    }
    carry = two >> 56;
    continuations += CountMarks(continuation);
  }
  return size - continuations;
}

}  // namespace fast

#if LOGTABLE_FAST_PATHS && !defined(LOGTABLE_NO_FAST_LINES)
using fast::Scanner;
#else
using plain::Scanner;
#endif
#if LOGTABLE_FAST_PATHS && !defined(LOGTABLE_NO_FAST_CHARACTERS)
using fast::CharactersOf;
#else
using plain::CharactersOf;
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
