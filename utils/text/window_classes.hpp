// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// What a window of 64 bytes holds, as the scanner asks it of a kernel
// (window_sse2.hpp, window_portable.hpp): each class of byte a mask of 64
// bits, bit i for byte i. Internal to the aligner.

#ifndef LOGTABLE_UTILS_TEXT_WINDOW_CLASSES_HPP_
#define LOGTABLE_UTILS_TEXT_WINDOW_CLASSES_HPP_

#include <cstddef>
#include <cstdint>

namespace logtable::text::scan {

struct StopClasses {
  std::uint64_t tabs = 0;
  std::uint64_t stops = 0;  // tabs and line feeds
  std::uint64_t high = 0;   // 0x80 and above
  // Asked for alone: 00-1F but tabs and line feeds, and 7F (kControls);
  // 1B (kEscape).
  std::uint64_t controls = 0;
  std::uint64_t esc = 0;
};

struct Utf8Classes {
  std::uint64_t continuation = 0;  // 80-BF
  // The leads whose sequences "bytes less continuation bytes" counts: C2-DF,
  // E1-EC and EE-EF, F1-F3. The others (E0, ED, F0, F4), whose second byte
  // has a narrower range, and the bytes no sequence begins with are none.
  std::uint64_t lead2 = 0;
  std::uint64_t lead3 = 0;
  std::uint64_t lead4 = 0;
};

// What a terminal's width needs to know beside the stops.
struct TerminalClasses {
  std::uint64_t continuation = 0;  // 80-BF
  std::uint64_t wide = 0;          // E4-E9: leads of ideographs, 2 wide
  std::uint64_t e4 = 0;
  std::uint64_t b7 = 0;  // after E4, a Yijing hexagram of 1 (U+4DC0-4DFF)
};

struct EscapeClasses {
  std::uint64_t esc = 0;
  std::uint64_t open = 0;   // '['
  std::uint64_t above = 0;  // 0x30-0x7E: parameter and final bytes
  std::uint64_t final = 0;  // 0x40-0x7E
};

// What begins and ends an OSC sequence, ESC ] up to BEL or ST (ESC and a
// backslash), beside the escape classes.
struct OscClasses {
  std::uint64_t close = 0;      // ']'
  std::uint64_t backslash = 0;  // 5C
  std::uint64_t bel = 0;        // 07
};

// The bits set in x without the popcnt instruction: counted in pairs, then
// nibbles, then bytes, which one multiplication adds up.
inline std::size_t CountWithoutPopcount(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
}

}  // namespace logtable::text::scan

#endif  // LOGTABLE_UTILS_TEXT_WINDOW_CLASSES_HPP_
