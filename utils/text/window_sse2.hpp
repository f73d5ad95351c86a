// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The scanner's window of 64 bytes, read by SSE2: four registers of 16
// bytes, each class of byte a comparison of each register and the top bits
// of the four gathered into a mask of 64, bit i for byte i. The portable
// kernel (window_portable.hpp) is its plain twin and gives the same masks;
// window.hpp chooses one. Internal to the aligner.
//
//   const sse2::Window w(p);           // the 64 bytes at p
//   const StopClasses s = w.Stops();   // s.tabs, s.stops, s.high
//   if (s.high != 0) { const Utf8Classes u = w.Utf8(); ... }
//
// The population count lives here too: x86-64 does not promise the popcnt
// instruction (the Debian baseline has none), so HasPopcount() asks the
// processor once, and a scanner keeps the answer for Count().

#ifndef LOGTABLE_UTILS_TEXT_WINDOW_SSE2_HPP_
#define LOGTABLE_UTILS_TEXT_WINDOW_SSE2_HPP_

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "window_classes.hpp"

#if defined(__x86_64__) && !defined(__POPCNT__)
#include <cpuid.h>

#include <atomic>
#endif

namespace logtable::text::scan::sse2 {

class Window {
 public:
  [[gnu::always_inline]] explicit Window(const unsigned char* p)
      : v0_(Load(p)), v1_(Load(p + 16)), v2_(Load(p + 32)), v3_(Load(p + 48)) {}

  // With kControls, the controls too: as signed, the bytes from 0x80 on
  // are below 0x20 as well, and leave with the high bytes. With kEscape,
  // ESC.
  template <bool kControls = false, bool kEscape = false>
  [[gnu::always_inline]] StopClasses Stops() const {
    StopClasses s;
    Each([&s](__m128i x, unsigned at) {
      const __m128i tab = _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'));
      const __m128i lf = _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'));
      const __m128i stop = _mm_or_si128(tab, lf);
      s.tabs |= BitsOf(tab, at);
      s.stops |= BitsOf(stop, at);
      s.high |= BitsOf(x, at);
      if constexpr (kControls) {
        s.controls |= BitsOf(
            _mm_or_si128(
                _mm_andnot_si128(stop, _mm_cmplt_epi8(x, _mm_set1_epi8(0x20))),
                _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F))),
            at);
      }
      if constexpr (kEscape) {
        s.esc |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\x1B')), at);
      }
    });
    if constexpr (kControls) s.controls &= ~s.high;
    return s;
  }

  [[gnu::always_inline]] std::uint64_t LineFeeds() const {
    std::uint64_t lfs = 0;
    Each([&lfs](__m128i x, unsigned at) {
      lfs |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), at);
    });
    return lfs;
  }

  // Signed, continuation bytes are -128 to -65.
  [[gnu::always_inline]] std::uint64_t Continuation() const {
    std::uint64_t m = 0;
    Each([&m](__m128i x, unsigned at) {
      m |= BitsOf(_mm_cmplt_epi8(x, _mm_set1_epi8(-64)), at);
    });
    return m;
  }

  [[gnu::always_inline]] Utf8Classes Utf8() const {
    Utf8Classes u;
    Each([&u](__m128i x, unsigned at) {
      // Signed: continuation bytes are -128 to -65, C2-DF -62 to -33,
      // E1-EF -31 to -17 with ED -19, F1-F3 -15 to -13.
      const auto in = [x](int lo, int hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(lo - 1))),
                             _mm_cmplt_epi8(x, _mm_set1_epi8(char(hi + 1))));
      };
      u.continuation |= BitsOf(_mm_cmplt_epi8(x, _mm_set1_epi8(-64)), at);
      u.lead2 |= BitsOf(in(-62, -33), at);
      u.lead3 |= BitsOf(
          _mm_andnot_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(-19)), in(-31, -17)),
          at);
      u.lead4 |= BitsOf(in(-15, -13), at);
    });
    return u;
  }

  [[gnu::always_inline]] EscapeClasses Escapes() const {
    EscapeClasses e;
    Each([&e](__m128i x, unsigned at) {
      e.esc |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\x1B')), at);
      e.open |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('[')), at);
      // One up, signed: 0x30-0x7E are 0x31-0x7F, and 0x40-0x7E 0x41-0x7F.
      const __m128i up = _mm_add_epi8(x, _mm_set1_epi8(1));
      e.above |= BitsOf(_mm_cmpgt_epi8(up, _mm_set1_epi8(0x30)), at);
      e.final |= BitsOf(_mm_cmpgt_epi8(up, _mm_set1_epi8(0x40)), at);
    });
    return e;
  }

  [[gnu::always_inline]] OscClasses Osc() const {
    OscClasses o;
    Each([&o](__m128i x, unsigned at) {
      o.close |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8(']')), at);
      o.backslash |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')), at);
      o.bel |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\a')), at);
    });
    return o;
  }

  [[gnu::always_inline]] TerminalClasses Terminal() const {
    TerminalClasses t;
    Each([&t](__m128i x, unsigned at) {
      // Signed: continuation bytes are -128 to -65, E4-E9 -28 to -23, B7
      // -73.
      t.continuation |= BitsOf(_mm_cmplt_epi8(x, _mm_set1_epi8(-64)), at);
      t.wide |= BitsOf(_mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(-29)),
                                     _mm_cmplt_epi8(x, _mm_set1_epi8(-22))),
                       at);
      t.e4 |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8(-28)), at);
      t.b7 |= BitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8(-73)), at);
    });
    return t;
  }

  // Whether no byte is past ASCII or below 0x0B (a tab, a line feed, or
  // a control before them), nor, with kPrintable, a control: the top bit
  // of each comparison's, gathered, one mask for all 64. As signed, the
  // bytes from 0x80 on are below 0x0B and 0x20 too.
  template <bool kPrintable>
  [[gnu::always_inline]] bool AsciiWithoutStops() const {
    __m128i any = _mm_setzero_si128();
    Each([&any](__m128i v, unsigned /*at*/) {
      if constexpr (kPrintable) {
        any = _mm_or_si128(
            any, _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                              _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))));
      } else {
        any = _mm_or_si128(any, _mm_cmplt_epi8(v, _mm_set1_epi8(0x0B)));
      }
    });
    return _mm_movemask_epi8(any) == 0;
  }

#if defined(__x86_64__) && !defined(__POPCNT__)
  // Whether the processor has popcnt: 0 until asked, then 1 for no and 2
  // for yes; any thread may ask first, and all get the same answer.
  static bool HasPopcount() {
    static std::atomic<int> known{0};
    int k = known.load(std::memory_order_relaxed);
    if (k == 0) {
      unsigned a = 0;
      unsigned b = 0;
      unsigned c = 0;
      unsigned d = 0;
      k = __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_POPCNT) != 0 ? 2 : 1;
      known.store(k, std::memory_order_relaxed);
    }
    return k == 2;
  }

  // The bits set in x, where HasPopcount() said whether the processor has
  // the instruction; without it std::popcount would call a function of a
  // score of instructions. The asm is volatile: one that is not is a pure
  // function of x to the compiler, which may then run it before the test
  // of popcount, on a processor without the instruction too.
  static std::size_t Count(std::uint64_t x, bool popcount) {
    if (popcount) {
      std::uint64_t n;
      __asm__ volatile("popcnt %1, %0" : "=r"(n) : "rm"(x) : "cc");
      return static_cast<std::size_t>(n);
    }
    return CountWithoutPopcount(x);
  }
#else
  static constexpr bool HasPopcount() { return true; }
  static std::size_t Count(std::uint64_t x, bool /*popcount*/) {
    return static_cast<std::size_t>(std::popcount(x));
  }
#endif

 private:
  // The top bits of the 16 bytes x, as bits at to at + 15 of a mask of 64.
  [[gnu::always_inline]] static std::uint64_t BitsOf(__m128i x, unsigned at) {
    return static_cast<std::uint64_t>(
               static_cast<unsigned>(_mm_movemask_epi8(x)))
           << at;
  }

  [[gnu::always_inline]] static __m128i Load(const unsigned char* p) {
    __m128i v;
    std::memcpy(&v, p, 16);
    return v;
  }

  // f(x, at) for each 16 bytes x, at their place in the 64. Four members,
  // not an array: a local array would bring the stack protector's check
  // into every function that makes a window.
  template <class F>
  [[gnu::always_inline]] void Each(F f) const {
    f(v0_, 0);
    f(v1_, 16);
    f(v2_, 32);
    f(v3_, 48);
  }

  __m128i v0_;
  __m128i v1_;
  __m128i v2_;
  __m128i v3_;
};

}  // namespace logtable::text::scan::sse2

#endif  // LOGTABLE_UTILS_TEXT_WINDOW_SSE2_HPP_
