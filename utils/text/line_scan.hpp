// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's one scanner. Internal to the aligner.
//
// A Scanner reads a text from front to back, stop by stop: NextStop(from)
// finds the first tab or line feed at or after `from` (or the text's end)
// and counts the characters before it, as CountCharacters() does. A line
// is the stops up to its line feed; each tab ends a column cell.
//
//   scan::Scanner s(text);
//   std::size_t at = 0;
//   for (;;) {
//     const scan::Stop stop = s.NextStop(at);  // [at, stop.at) is a cell
//     if (!stop.tab) break;                    // a line feed, or the end
//     at = stop.at + 1;
//   }
//
// RestOfLine(from) finds the end of the line that `from` is in, and counts
// its tabs from there, characters uncounted; TabsOfLine(from) is those
// tabs alone. Untabbed() finds where the lines without a tab from a line's
// start end, LineFeedFrom() whether a line feed is still to come, and
// LinesEnd() where the last line that ends does. A Scanner is best read in
// order: it keeps the masks of the last two windows of 64 bytes it read.
//
// The scanner is written once, over the masks of a window of 64 bytes
// (window_classes.hpp) that a kernel makes: SSE2's, or the portable one,
// its plain twin (window.hpp chooses). Each window's classes of bytes
// become the masks of tabs, stops, the bytes not counted and the bytes the
// masks cannot tell (MasksOf()), and a stop's cell width is its bytes
// less those not counted.
//
// OptionScanner counts a cell's width under the aligner's options
// (Options) instead: with escapes, its CSI sequences are among the bytes
// not counted, as SumOutsideEscapes() of CountInline() leaves them
// (escape_sequences.hpp); for a terminal, its controls are, and so is the
// second byte of each ideograph of 2, and every other byte past ASCII is
// one the masks cannot tell. What they cannot tell of a column cell is
// measured byte by byte (cell_width.hpp); of a stop that is no tab, it is
// left as the masks count it, since the scanner measures no trailing cell:
// CellWidthOf() does, for an aligner that asks.
//
// CountInline() counts characters with no call for every well-formed
// sequence but the few whose second byte has a narrower range (after E0,
// ED, F0 and F4), which go to Decode() with the bytes outside any.

#ifndef LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
#define LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "cell_width.hpp"
#include "escape_sequences.hpp"
#include "slice.hpp"
#include "utf8.hpp"
#include "window.hpp"

namespace logtable::text::scan {

struct Stop {
  std::size_t at;  // of the tab or line feed, or the text's size
  bool tab;        // a tab is there
  // Of the text between where the search began and at: its characters,
  // or under the options its width as they count it.
  std::size_t cell_width;
};

struct Rest {
  std::size_t end;   // of the line: where its line feed is, or the size
  std::size_t tabs;  // from where the search began to there
};

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The characters of s: well-formed sequences counted here, the rest by
// Decode().
inline std::size_t CountInline(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    ++count;
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n &&
               IsContinuation(p[i + 1])) {
      i += 2;
    } else if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < n &&
               IsContinuation(p[i + 1]) && IsContinuation(p[i + 2])) {
      i += 3;
    } else if (b >= 0xF1 && b <= 0xF3 && i + 3 < n &&
               IsContinuation(p[i + 1]) && IsContinuation(p[i + 2]) &&
               IsContinuation(p[i + 3])) {
      i += 4;
    } else {
      i += Decode(Slice(s, i, n)).length;
    }
  }
  return count;
}

// Where the lines from `from` on that hold no tab end, when the first tab
// is at `tab` (or none is, npos) and ends() is where the last line of s
// that ends does: after the last line feed before that tab, or at `from`
// when there is none.
template <class Ends>
std::size_t UntabbedTo(std::string_view s, std::size_t from, std::size_t tab,
                       Ends ends) {
  if (tab == std::string_view::npos) return ends() > from ? ends() : from;
  for (std::size_t i = tab; i > from; --i) {
    if (s[i - 1] == '\n') return i;
  }
  return from;
}

// The masks of 64 bytes, bit i for byte i.
struct Masks {
  std::uint64_t stops = 0;  // tabs and line feeds
  std::uint64_t tabs = 0;
  std::uint64_t continuation = 0;  // 10xxxxxx
  // The bytes that "bytes less continuation bytes" would count wrong: a
  // lead byte other than C2-DF, E1-EC, EE-EF and F1-F3, a continuation
  // byte that no such lead asks for, and a byte where one asks for a
  // continuation byte and finds none.
  std::uint64_t odd = 0;
  // The continuation bytes that the last leads ask for in the next 64.
  std::uint64_t carry = 0;
};

// The masks of the window w, whose stops are s, given the continuation
// bytes that the bytes before it ask for.
template <class W>
[[gnu::always_inline]] inline Masks MasksOf(const W& w, const StopClasses& s,
                                            std::uint64_t carry,
                                            bool well_formed) {
  Masks m;
  m.tabs = s.tabs;
  m.stops = s.stops;
  if (s.high == 0 && carry == 0) return m;  // ASCII
  if (well_formed) {
    m.continuation = w.Continuation();
    return m;
  }
  const Utf8Classes u = w.Utf8();
  m.continuation = u.continuation;
  const std::uint64_t high = s.high;
  const std::uint64_t lead2 = u.lead2;
  const std::uint64_t lead3 = u.lead3;
  const std::uint64_t lead4 = u.lead4;
  // A lead asks for its first continuation byte, and for each further one
  // after a continuation byte; the carry holds the asks of the last leads
  // of the 64 before: bit 0 for byte 0, bit 1 for byte 1 after one there,
  // bit 2 for byte 2 after two.
  const std::uint64_t cont = m.continuation;
  const std::uint64_t any = lead2 | lead3 | lead4;
  const std::uint64_t longer = lead3 | lead4;
  const std::uint64_t asked =
      (any << 1) | (carry & 1) | (((longer << 2) | (carry & 2)) & (cont << 1)) |
      (((lead4 << 3) | (carry & 4)) & (cont << 1) & (cont << 2));
  const std::uint64_t other = high & ~cont & ~any;
  m.odd = (cont ^ asked) | other;
  const auto top = [](std::uint64_t x, int bit) { return (x >> bit) & 1; };
  m.carry = (top(any, 63) | (top(longer, 62) & top(cont, 63)) |
             (top(lead4, 61) & top(cont, 62) & top(cont, 63))) |
            ((top(longer, 63) | (top(lead4, 62) & top(cont, 63))) << 1) |
            (top(lead4, 63) << 2);
  return m;
}

template <class W>
[[gnu::always_inline]] inline Masks MasksOf(const W& w, std::uint64_t carry,
                                            bool well_formed) {
  return MasksOf(w, w.Stops(), carry, well_formed);
}

// The OSC sequences of 64 bytes (escape_sequences.hpp): each from its
// ESC ] through the BEL or ST (ESC and a backslash) that ends it, or up to
// a stop, where the cell it is in ends. Found one after the other, since
// what one holds begins none: they are seldom more than a few.
struct OscBytes {
  std::uint64_t bytes = 0;  // theirs
  // Of one that goes on past the last byte: 1, at the next 64's first
  // byte; 2, to it, the backslash of an ST whose ESC was the last byte.
  std::uint64_t carry = 0;
};

// The bits of x from `from` on, none from 64 on.
constexpr std::uint64_t FromOn(std::uint64_t x, unsigned from) {
  return from < 64 ? x & (~std::uint64_t{0} << from) : 0;
}

// Those of 64 bytes whose ESC ] pairs begin at starts, whose STs at st,
// and whose BELs and stops are bel and stops, given the carry of the 64
// bytes before. Out of line, and small enough to come back in registers.
[[gnu::noinline]] inline OscBytes OscBytesOf(std::uint64_t starts,
                                             std::uint64_t st,
                                             std::uint64_t bel,
                                             std::uint64_t stops,
                                             std::uint64_t carry) {
  const std::uint64_t ends = bel | st | stops;
  OscBytes o;
  unsigned at = 0;  // where the next may begin
  // Inside one that begins at `begin`, whose end is looked for from
  // `from` on.
  bool inside = false;
  unsigned begin = 0;
  unsigned from = 0;
  if ((carry & 2) != 0) {
    o.bytes = 1;
    at = 1;
  } else {
    inside = (carry & 1) != 0;
  }
  for (;;) {
    if (!inside) {
      const std::uint64_t later = FromOn(starts, at);
      if (later == 0) break;
      begin = static_cast<unsigned>(std::countr_zero(later));
      from = begin + 2;
    }
    inside = false;
    const std::uint64_t later = FromOn(ends, from);
    const auto j = static_cast<unsigned>(std::countr_zero(later));
    const std::uint64_t bit = std::uint64_t{1} << (j & 63);
    unsigned end = j;  // a stop's: the sequence ends before it
    if (later == 0 || ((st & bit) != 0 && j == 63)) {
      o.carry = later == 0 ? 1 : 2;
      end = 64;
    } else if ((bel & bit) != 0) {
      end = j + 1;
    } else if ((st & bit) != 0) {
      end = j + 2;
    }
    const std::uint64_t below_end =
        end == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
    o.bytes |= below_end & (~std::uint64_t{0} << begin);
    at = end;
  }
  return o;
}

// OscBytesOf() of the window w, whose ESCs are esc and stops stops; next
// points to the byte after the 64, if there is one.
template <class W>
[[gnu::always_inline]] inline OscBytes OscBytesOf(const W& w, std::uint64_t esc,
                                                  std::uint64_t stops,
                                                  const unsigned char* next,
                                                  std::uint64_t carry) {
  constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
  const OscClasses c = w.Osc();
  // One that begins at the last byte is left odd, its ESC beginning no
  // CSI; one that ends in the next 64's first byte is not.
  const std::uint64_t starts = esc & (c.close >> 1);
  std::uint64_t st = esc & (c.backslash >> 1);
  if ((esc & kLast) != 0 && next != nullptr && *next == '\\') st |= kLast;
  return OscBytesOf(starts, st, c.bel, stops, carry);
}

// MasksOf() of the 64 bytes at p, with the bytes of their CSI sequences
// (escape_sequences.hpp) among those not counted, so that each cell counts
// the characters outside its sequences; carry holds the UTF-8 asks from bit
// 0 and the sequences' from bit 8 (below). A sequence begins at ESC [, runs
// over the parameter bytes that follow, found by adding its start to their
// mask (the sum carries to the first byte past them), and takes a final
// byte if that one is. One that goes on past the last byte leaves in
// m.carry, from bit 8 on, where it goes on: bit 8, among parameters at the
// next 64's first byte; bit 9, at their second, after the '[' at the first
// (next points to the byte after the 64, if there is one). A sequence never
// reaches past a tab or a line feed, so that the 64 bytes of a cell's start
// need no carry. What the masks cannot tell is odd, and counted byte by byte:
// an ESC that begins no CSI (an OSC, an ESC of its own), a sequence broken
// off by a byte that is no final one (an intermediate byte among them): odd
// there, at the byte that ends it.
//
// With kOsc, the bytes of OSC sequences, which OscBytesOf() finds where an
// ESC begins no CSI, are not counted either (a CSI inside one is all
// inside it, and at most makes a byte there odd); one that goes on leaves
// its carry from bit 10 on. Inside one, only its first byte keeps an odd
// bit, where a lead before it asks for a continuation byte: "E4 80" counts
// two characters, not the one the masks would.
//
// m holds the masks of the same 64 bytes without the sequences. Called
// for 64 bytes with an ESC in them or a sequence carried into them.
template <bool kOsc, class W>
[[gnu::always_inline]] inline Masks EscapeMasksOf(const W& w, Masks m,
                                                  const unsigned char* next,
                                                  std::uint64_t carry) {
  const EscapeClasses e = w.Escapes();
  const std::uint64_t esc = e.esc;
  const std::uint64_t open = e.open;
  const std::uint64_t above = e.above;
  const std::uint64_t final = e.final;
  carry >>= 8;
  const std::uint64_t parameter = above & ~final;
  std::uint64_t csi = esc & (open >> 1);
  if ((esc >> 63) != 0 && next != nullptr && *next == '[') {
    csi |= std::uint64_t{1} << 63;
  }
  OscBytes osc;
  if constexpr (kOsc) {
    if ((esc & ~csi) != 0 || (carry >> 2) != 0) {
      osc = OscBytesOf(w, esc, m.stops, next, carry >> 2);
      m.continuation |= osc.bytes;
      m.odd &= ~osc.bytes | (osc.bytes & ~(osc.bytes << 1));
    }
    carry &= 3;
    // No CSI to look for: what the lines below would give, without their
    // classes of parameter and final bytes, which the compiler then makes
    // only past this test (bench/options.sh, hyperlinks).
    if ((csi | carry) == 0) {
      m.odd |= esc & ~osc.bytes;
      m.carry |= osc.carry << 10;
      return m;
    }
  }
  std::uint64_t past = 0;
  const bool on = __builtin_add_overflow(parameter, (csi << 2) | carry, &past);
  past &= ~parameter;
  // The byte after each sequence; one past the last byte wraps to none,
  // and the subtraction then takes the sequence to the last byte.
  const std::uint64_t after = ((past & final) << 1) | (past & ~final);
  m.continuation |= after - (csi | (carry != 0 ? 1 : 0));
  m.odd |= (esc & ~csi & ~osc.bytes) | (past & ~final);
  m.carry |= ((on ? 1 : 0) | (csi >> 62) | (osc.carry << 2)) << 8;
  return m;
}

// The masks of the window w for a terminal: its controls take no column,
// nor does the second byte of each ideograph of 2 (a lead from E4 to E9
// and two continuation bytes, but E4 B7); every other byte past ASCII is
// odd, and its cell measured by TerminalCellWidth(). An ideograph whose
// bytes run into the next 64 is odd too, so that no byte asks for one
// there.
template <class W>
[[gnu::always_inline]] inline Masks TerminalMasksOf(const W& w,
                                                    const StopClasses& s) {
  Masks m;
  m.tabs = s.tabs;
  m.stops = s.stops;
  m.continuation = s.controls;
  if (s.high == 0) return m;
  const TerminalClasses t = w.Terminal();
  const std::uint64_t cont = t.continuation;
  // A lead of the last two bytes has its tails in the next 64, which the
  // shifts leave out: it is odd.
  const std::uint64_t wide =
      t.wide & ~(t.e4 & (t.b7 >> 1)) & (cont >> 1) & (cont >> 2);
  m.continuation |= wide << 1;
  m.odd = s.high & ~(wide | (wide << 1) | (wide << 2));
  return m;
}

// What OptionScanner counts otherwise than a Scanner: bits of a template
// argument. (An object of a class as one is a symbol of its own, which a
// shared library that embeds this one would export.)
enum Options : unsigned {
  kNoOptions = 0,
  kEscapes = 1,   // CSI sequences take no width
  kTerminal = 2,  // the columns a terminal shows a cell in
};
constexpr bool Escapes(unsigned options) { return (options & kEscapes) != 0; }
constexpr bool Terminal(unsigned options) { return (options & kTerminal) != 0; }

// The masks of the window w under the options o, given the carry of the
// 64 bytes before (EscapeMasksOf()'s, with OSC sequences when kOsc). The
// classes of escapes are made only for 64 bytes that may hold a sequence:
// with an ESC, or, for a terminal, a control, which ESC is, which sets
// escaped. A text that a reading found well-formed has none: its masks are
// made without them.
template <unsigned o, bool kOsc = false, class W>
[[gnu::always_inline]] inline Masks OptionMasksOf(const W& w,
                                                  const unsigned char* next,
                                                  std::uint64_t carry,
                                                  bool well_formed,
                                                  bool& escaped) {
  Masks m;
  std::uint64_t may_escape = 0;
  if constexpr (Terminal(o)) {
    const StopClasses s = w.template Stops<true>();
    m = TerminalMasksOf(w, s);
    may_escape = s.controls;
  } else if (!Escapes(o) || well_formed) {
    m = MasksOf(w, carry & 7, well_formed);
  } else {
    const StopClasses s = w.template Stops<false, true>();
    m = MasksOf(w, s, carry & 7, well_formed);
    may_escape = s.esc;
  }
  if constexpr (Escapes(o)) {
    if (!well_formed && (may_escape != 0 || (carry >> 8) != 0)) {
      escaped = true;
      return EscapeMasksOf<kOsc>(w, m, next, carry);
    }
  }
  return m;
}

// The scanner over the windows of kernel W. Its SSE2 kernel is measured by
// bench/run.sh: its level1 column is the count of a build at level 1, the
// portable kernel, over one at level 2, by callgrind, on 1 MiB of each
// shape.
//
// Under the options kOn, it counts each cell's width as they ask instead:
// each set of options is a scanner of its own, chosen once.
template <class W, unsigned kOn = kNoOptions>
class BasicScanner {
  static constexpr bool kOptions = Escapes(kOn) || Terminal(kOn);

 public:
  // A text whose column cells a scanner has read before, finding all
  // well-formed (well_formed() of that scanner), is read again with
  // continuation bytes alone, and, under escapes, without their masks. popcount
  // is W::HasPopcount(), which a maker of many scanners asks once.
  explicit BasicScanner(std::string_view s, bool well_formed = false,
                        bool popcount = W::HasPopcount())
      : p_(reinterpret_cast<const unsigned char*>(s.data())),
        size_(s.size()),
        well_formed_(well_formed),
        popcount_(popcount) {}

  // No stop so far counted a byte outside the well-formed sequences that
  // the masks count, and, under escapes, no 64 bytes read may hold a
  // sequence.
  bool well_formed() const { return !odd_seen_; }

  // Most stops are in the 64 bytes where the last one was: read off their
  // masks with a few operations and no loop.
  [[gnu::always_inline]] Stop NextStop(std::size_t from) {
    Stop stop;
    if (StopIn(m_, base_, from, stop)) return stop;
    return NextStopAcross(from);
  }

  // NextStop() out of line, for a reader seldom called, so that its
  // caller stays small.
  [[gnu::noinline]] Stop NextStopApart(std::size_t from) {
    return NextStop(from);
  }

  // The lines from `from`, a line's start, that hold no tab and end: where
  // they end; ends() is where the last line that ends does. From the masks
  // when a tab is in the 64 bytes of the last stop.
  template <class Ends>
  std::size_t Untabbed(std::size_t from, Ends ends) {
    const std::size_t off = from - base_;
    if (off < 64) {
      const std::uint64_t after = ~std::uint64_t{0} << off;
      if (const std::uint64_t tabs = m_.tabs & after; tabs != 0) {
        const std::uint64_t lfs =
            m_.stops & ~m_.tabs & after & ((tabs & -tabs) - 1);
        if (lfs == 0) return from;
        return base_ + 64 - static_cast<std::size_t>(std::countl_zero(lfs));
      }
    }
    const std::string_view s(reinterpret_cast<const char*>(p_), size_);
    return UntabbedTo(s, from, s.find('\t', from), ends);
  }

  // Whether a line feed is at `from` or after it; ends() is where the last
  // line that ends does. From the masks when the 64 bytes of the last stop
  // tell.
  template <class Ends>
  bool LineFeedFrom(std::size_t from, Ends ends) const {
    const std::size_t off = from - base_;
    if (off < 64) {
      if (((m_.stops & ~m_.tabs) >> off) != 0) return true;
      if (base_ + 64 >= size_) return false;  // they are the last
    }
    return from < ends();
  }

  // Where the last line that ends does: after the last line feed, or at 0
  // when there is none. 64 bytes at a time from the end: the bytes after
  // the last 64 that begin at a multiple of 64 one by one, then the line
  // feeds of each 64 before them, masks that are not kept.
  std::size_t LinesEnd() const {
    std::size_t base = size_ & ~std::size_t{63};
    for (std::size_t i = size_; i > base; --i) {
      if (p_[i - 1] == '\n') return i;
    }
    while (base > 0) {
      base -= 64;
      if (const std::uint64_t lfs = W(p_ + base).LineFeeds(); lfs != 0) {
        return base + 64 - static_cast<std::size_t>(std::countl_zero(lfs));
      }
    }
    return 0;
  }

  [[gnu::noinline]] Rest RestOfLine(std::size_t from) {
    if (from >= size_) return {size_, 0};
    std::size_t base = from & ~std::size_t{63};
    Load(base);
    std::uint64_t from_off = ~std::uint64_t{0} << (from - base);
    std::size_t tabs = 0;
    std::size_t passed = 0;  // blocks read without a line feed
    // The characters go uncounted, but well_formed() still tells of them.
    for (;;) {
      const std::uint64_t lfs = m_.stops & ~m_.tabs & from_off;
      if (lfs != 0) {
        const std::uint64_t before = (lfs & -lfs) - 1;
        odd_seen_ = odd_seen_ || (m_.odd & from_off & before) != 0;
        return {base + static_cast<std::size_t>(std::countr_zero(lfs)),
                tabs + Count(m_.tabs & from_off & before)};
      }
      tabs += Count(m_.tabs & from_off);
      odd_seen_ = odd_seen_ || (m_.odd & from_off) != 0;
      if (base + 64 >= size_) {
        odd_seen_ = odd_seen_ || (size_ - base == 64 && (m_.carry & 1) != 0);
        return {size_, tabs};
      }
      base = ++passed > 2 ? PastAscii(base + 64) : base + 64;
      from_off = ~std::uint64_t{0};
      Load(base);
    }
  }

  std::size_t TabsOfLine(std::size_t from) { return RestOfLine(from).tabs; }

  // The width of the cell `bytes` as this scanner counts a column cell's,
  // byte by byte: for a cell it does not measure, a trailing one. Under
  // escapes, an OSC sequence among them sets *osc, if osc is given.
  static std::size_t CellWidthOf(std::string_view bytes, bool* osc = nullptr) {
    if constexpr (Escapes(kOn) && Terminal(kOn)) {
      return SumOutsideEscapes(bytes, TerminalCellWidth, osc);
    } else if constexpr (Escapes(kOn)) {
      return SumOutsideEscapes(bytes, CountInline, osc);
    } else if constexpr (Terminal(kOn)) {
      return TerminalCellWidth(bytes);
    } else {
      return CountInline(bytes);
    }
  }

 private:
  // The stop after `from` in the 64 bytes at base that m are the masks of,
  // if it is there and `from` too.
  [[gnu::always_inline]] bool StopIn(const Masks& m, std::size_t base,
                                     std::size_t from, Stop& stop) {
    const std::size_t off = from - base;
    if (off >= 64) return false;
    const std::uint64_t rest = m.stops >> off;
    if (rest == 0) return false;
    const auto i = static_cast<std::size_t>(std::countr_zero(rest));
    const bool tab = ((m.tabs >> off) >> i & 1) != 0;
    if ((m.odd | m.continuation) == 0) {
      stop = {from + i, tab, i};
    } else if (const std::uint64_t span = (rest ^ (rest - 1)) << off;
               (m.odd & span) == 0) {
      // Through the stop itself, where a lead cut off asks for more.
      stop = {from + i, tab, i - Count(m.continuation & span)};
    } else {
      stop = {from + i, tab, CountOdd(from, i)};
    }
    return true;
  }

  // A stop in later 64 bytes than the last one, or past the end.
  [[gnu::noinline]] Stop NextStopAcross(std::size_t from) {
    if (from >= size_) return {size_, false, 0};
    // A writer going back over the lines just read finds most of their
    // stops in the 64 bytes before, whose masks are kept: read there, and
    // both kept as they are, so that reading on costs no swap. It gains on
    // tabbed lines written out between tab-less ones (bench/aligner.sh,
    // alternate, the builds with and without it).
    if (Stop stop; StopIn(previous_, previous_base_, from, stop)) return stop;
    std::size_t base = from & ~std::size_t{63};
    Load(base);
    std::size_t off = from - base;
    std::uint64_t odd = 0;
    std::size_t continuation = 0;
    std::size_t passed = 0;  // blocks read without a stop
    for (;;) {
      // The bits from off on.
      const std::uint64_t from_off = ~std::uint64_t{0} << off;
      if (const std::uint64_t stops = m_.stops & from_off; stops != 0) {
        const auto i = static_cast<std::size_t>(std::countr_zero(stops));
        // Through the stop itself, where a lead cut off asks for more.
        const std::uint64_t upto = stops ^ (stops - 1);
        odd |= m_.odd & from_off & upto;
        continuation += Count(m_.continuation & from_off & upto);
        return Finish(from, base + i, odd, continuation);
      }
      odd |= m_.odd & from_off;
      continuation += Count(m_.continuation & from_off);
      if (base + 64 >= size_) {
        // The end: a lead there asks past it.
        if (size_ - base == 64) odd |= m_.carry & 1;
        return Finish(from, size_, odd, continuation);
      }
      // After two whole blocks without a stop, the cell is a long one.
      base = ++passed > 2 ? PastAscii(base + 64) : base + 64;
      off = 0;
      Load(base);
    }
  }

  // The first block of 64 from `base` on, the one just read's next, that
  // holds a stop, a control before them or a byte outside ASCII, or else
  // the last block: those
  // before it hold no stop and only characters of a byte each, so they
  // count as their size and need no masks. Only when nothing in the block
  // just read asks for a continuation byte, since a block of ASCII would
  // then be one with an odd byte. Long cells are mostly such blocks
  // (bench/aligner.sh, longcells, the builds with and without it); cells
  // under two blocks never come here.
  // Under the options, what it passes over is printable ASCII, with no
  // sequence or control, and the block it stops at is kept as one that no
  // sequence goes on in.
  [[gnu::noinline]] std::size_t PastAscii(std::size_t base) {
    if (m_.carry != 0) return base;
    const unsigned char* const p = p_;
    const std::size_t size = size_;
    while (base + 64 < size && AsciiWithoutStops(p + base)) base += 64;
    if constexpr (kOptions) options_.passed_to = base;
    return base;
  }

  // Whether the 64 bytes at p hold no tab, no line feed, no control before
  // them and no byte outside ASCII (and, under the options, no control,
  // ESC included).
  static bool AsciiWithoutStops(const unsigned char* p) {
    return W(p).template AsciiWithoutStops<kOptions>();
  }

  Stop Finish(std::size_t from, std::size_t at, std::uint64_t odd,
              std::size_t continuation) {
    const bool tab = at < size_ && p_[at] == '\t';
    if (odd != 0) return {at, tab, CountOdd(from, at - from)};
    return {at, tab, at - from - continuation};
  }

  // The characters of the n bytes at `from`, among which the masks found a
  // byte outside the sequences they count: rare, so out of line, which
  // keeps each NextStop() short.
  [[gnu::noinline]] std::size_t CountOdd(std::size_t from, std::size_t n) {
    odd_seen_ = true;
    // Under the options, a stop that is no tab counts its bytes: the
    // scanner measures no trailing cell.
    if (kOptions && (from + n == size_ || p_[from + n] != '\t')) return n;
    // Where a column cell has an OSC sequence, many have: the masks look
    // for them from here on (LoadOther<true>()).
    bool* osc = nullptr;
    if constexpr (Escapes(kOn)) osc = &options_.osc;
    return CellWidthOf(
        std::string_view(reinterpret_cast<const char*>(p_) + from, n), osc);
  }

  // The bits set in x, as the processor counts them.
  std::size_t Count(std::uint64_t x) const { return W::Count(x, popcount_); }

  // The masks of the 64 bytes at base, made once: with the carry of the
  // 64 before when those were made last, none when reading begins here. A
  // scan begins at a line's or a cell's start, after a tab or a line feed,
  // and no lead byte's asks reach past one of those: they ask for each
  // further byte only after a continuation byte.
  // The masks of the 64 bytes before stay at hand, for a writer that goes
  // back over the lines just read.
  [[gnu::always_inline]] void Load(std::size_t base) {
    if (base != base_) LoadOther(base);
  }

  // Out of the loops, so that the masks are made in one place. With kOsc,
  // LoadOther() once a column cell counted byte by byte had an OSC
  // sequence: the masks from then on leave out those too (EscapeMasksOf()
  // with kOsc), made in a copy of their own, so that those of every other
  // text keep their registers (bench/options.sh, hyperlinks and coloured).
  // Those made before left each ESC that begins no CSI odd, so that a
  // sequence going on from them is in a cell counted byte by byte.
  template <bool kOsc = false>
  [[gnu::noinline]] void LoadOther(std::size_t base) {
    if constexpr (Escapes(kOn) && !kOsc) {
      if (options_.osc) [[unlikely]]
        return LoadOther<true>(base);
    }
    // The kept masks serve unless the 64 bytes just read carry into them:
    // made out of order, they were made without that carry, so a sequence
    // cut off at those bytes' end would count as one character.
    if (base == previous_base_ && (base != base_ + 64 || m_.carry == 0)) {
      std::swap(m_, previous_);
      std::swap(base_, previous_base_);
      return;
    }
    const std::uint64_t carry = base == base_ + 64 ? m_.carry : 0;
    previous_ = m_;
    previous_base_ = base_;
    base_ = base;
    const unsigned char* p = p_ + base;
    if (size_ - base < 64) {  // the last bytes, padded with zeros
      std::memset(last_, 0, sizeof last_);
      std::memcpy(last_, p, size_ - base);
      p = last_;
    }
    if constexpr (kOptions) {
      m_ = OptionMasksOf<kOn, kOsc>(
          W(p), base + 64 < size_ ? p_ + base + 64 : nullptr, carry,
          well_formed_, odd_seen_);
      // A sequence that goes on from the 64 bytes before is known to if
      // they were read just before, and not to at the text's start or past
      // a run of ASCII. Else the cell of the first byte, which any such
      // sequence is in, is counted byte by byte. A well-formed text has
      // none.
      if (Escapes(kOn) && !well_formed_ && base != previous_base_ + 64 &&
          base != 0 && base != options_.passed_to) {
        m_.odd |= 1;
      }
      // The zeros that pad the last bytes are controls, or in an OSC that
      // the text ends in: not of the text.
      if ((Terminal(kOn) || kOsc) && p == last_) {
        m_.continuation &= (std::uint64_t{1} << (size_ - base)) - 1;
      }
    } else {
      m_ = MasksOf(W(p), carry, well_formed_);
    }
  }

  const unsigned char* p_;
  std::size_t size_;
  bool well_formed_;
  bool popcount_;  // the processor has popcnt
  bool odd_seen_ = false;
  std::size_t base_ = static_cast<std::size_t>(-64);  // of m_
  Masks m_;
  std::size_t previous_base_ = static_cast<std::size_t>(-64);
  Masks previous_;
  // The last bytes of the text, padded: a member, since a local array
  // would bring the stack protector's check into LoadOther().
  unsigned char last_[64];
  // The twin that counts under the options.
  struct NoOptions {};
  struct WithOptions {
    std::size_t passed_to = 0;  // where PastAscii() stopped last
    bool osc = false;           // a column cell had an OSC sequence
  };
  [[no_unique_address]] std::conditional_t<kOptions, WithOptions, NoOptions>
      options_;
};

using Scanner = BasicScanner<Window>;
template <unsigned kOn>
using OptionScanner = BasicScanner<Window, kOn>;

}  // namespace logtable::text::scan

#endif  // LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
