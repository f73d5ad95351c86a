// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The scanner's window of 64 bytes, read a byte at a time: the plain twin
// of window_sse2.hpp, which gives the same masks, and the kernel of
// processors without SSE2 (arm64) and of builds below level 2 of
// LOGTABLE_FAST_PATHS. window.hpp chooses one. Internal to the aligner.

#ifndef LOGTABLE_UTILS_TEXT_WINDOW_PORTABLE_HPP_
#define LOGTABLE_UTILS_TEXT_WINDOW_PORTABLE_HPP_

#include <bit>
#include <cstddef>
#include <cstdint>

#include "window_classes.hpp"

namespace logtable::text::scan::portable {

// Answers questions about the 64 bytes at a pointer by testing them one at a time, with byte i
// reported as bit i of a mask. Most queries hand a one-byte test to Where(), while Stops() fills
// its masks in a loop of its own. The window keeps the pointer and copies nothing, so each query
// reads the memory again: all 64 bytes must stay readable and unchanged while it is in use.
class Window {
 public:
  explicit Window(const unsigned char* p) : p_(p) {}

  // Without its flag, controls or esc stays 0, which means not asked for rather than none found.
  template <bool kControls = false, bool kEscape = false>
  StopClasses Stops() const {
    StopClasses s;
    for (unsigned i = 0; i < 64; ++i) {
      // The one must be 64 bits wide before the shift: a plain int could not reach bits 32 to 63.
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (p_[i] == '\t') s.tabs |= bit;
      if (p_[i] == '\t' || p_[i] == '\n') s.stops |= bit;
      if (p_[i] >= 0x80) s.high |= bit;
      if (kControls && IsControl(p_[i])) s.controls |= bit;
      if (kEscape && IsEscape(p_[i])) s.esc |= bit;
    }
    return s;
  }

  std::uint64_t LineFeeds() const { return Where(&IsLineFeed); }
  std::uint64_t Continuation() const { return Where(&IsContinuation); }

  Utf8Classes Utf8() const {
    // The results fill the struct by position, so their order must follow its fields; a swap would
    // still compile.
    return {Where(&IsContinuation), Where(&IsLead2), Where(&IsLead3),
            Where(&IsLead4)};
  }

  EscapeClasses Escapes() const {
    // The classes overlap: for ESC [ 3 1 m at byte 0, esc is 0x01, open 0x02, above 0x1E and final
    // 0x12, as '[' counts in three.
    return {Where(&IsEscape), Where(&IsOpen), Where(&IsAbove), Where(&IsFinal)};
  }

  OscClasses Osc() const {
    return {Where(&IsClose), Where(&IsBackslash), Where(&IsBell)};
  }

  // Without kPrintable, 0x0B-0x1F and 0x7F pass: a window with an ESC but no stops gives true here
  // and false with it.
  template <bool kPrintable>
  bool AsciiWithoutStops() const {
    if constexpr (kPrintable) {
      const StopClasses s = Stops<true>();
      return s.stops == 0 && s.high == 0 && s.controls == 0;
    } else {
      return Where(&IsBelowStopsOrHigh) == 0;
    }
  }

  TerminalClasses Terminal() const {
    return {Where(&IsContinuation), Where(&IsWide), Where(&IsE4), Where(&IsB7)};
  }

  // std::popcount needs no test of the processor, so Count() ignores its flag.
  static constexpr bool HasPopcount() { return true; }
  static std::size_t Count(std::uint64_t x, bool /*popcount*/) {
    return static_cast<std::size_t>(std::popcount(x));
  }

 private:
  static bool IsLineFeed(unsigned char b) { return b == '\n'; }
  // A tab, a line feed, a control before them or a byte past ASCII.
  static bool IsBelowStopsOrHigh(unsigned char b) {
    return b <= '\n' || b >= 0x80;
  }
  static bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }
  static bool IsLead2(unsigned char b) { return b >= 0xC2 && b <= 0xDF; }
  static bool IsLead3(unsigned char b) {
    return b >= 0xE1 && b <= 0xEF && b != 0xED;
  }
  static bool IsLead4(unsigned char b) { return b >= 0xF1 && b <= 0xF3; }
  static bool IsEscape(unsigned char b) { return b == 0x1B; }
  static bool IsOpen(unsigned char b) { return b == '['; }
  static bool IsAbove(unsigned char b) { return b >= 0x30 && b <= 0x7E; }
  static bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
  static bool IsClose(unsigned char b) { return b == ']'; }
  static bool IsBackslash(unsigned char b) { return b == '\\'; }
  static bool IsBell(unsigned char b) { return b == '\a'; }
  static bool IsControl(unsigned char b) {
    // Leaving out tab and line feed keeps controls and stops disjoint; ESC still counts as a
    // control.
    return b == 0x7F || (b < 0x20 && b != '\t' && b != '\n');
  }
  static bool IsWide(unsigned char b) { return b >= 0xE4 && b <= 0xE9; }
  static bool IsE4(unsigned char b) { return b == 0xE4; }
  // Also a continuation byte, and what precedes it is not checked here.
  static bool IsB7(unsigned char b) { return b == 0xB7; }

  std::uint64_t Where(bool (*is)(unsigned char)) const {
    std::uint64_t m = 0;
    for (unsigned i = 0; i < 64; ++i) {
      if (is(p_[i])) m |= std::uint64_t{1} << i;
    }
    return m;
  }

  const unsigned char* p_;
};

}  // namespace logtable::text::scan::portable

#endif  // LOGTABLE_UTILS_TEXT_WINDOW_PORTABLE_HPP_
