// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The ECMA-48 control sequences that colour and link text on a terminal,
// which take no room on screen. Internal to the library.
//
// EscapeLength(text) is how many bytes at the front of text make one:
//   CSI, ESC [ then parameter bytes (0x30-0x3F), intermediate bytes
//     (0x20-0x2F) and a final byte (0x40-0x7E), as in "\x1B[1;31m"; a byte
//     of none of these ends it before that byte, which the terminal then
//     shows as it would anyway;
//   OSC, ESC ] up to and with BEL or ST (ESC \), as in the hyperlink
//     "\x1B]8;;https://example.org\x1B\\".
// A sequence that text ends in before it is finished runs to its end.
// Anything else, ESC alone included, is 0.
//
//   EscapeLength("\x1B[31mred")      // 5
//   EscapeLength("\x1B]0;title\a")   // 10
//   EscapeLength("\x1B[3")           // 3: unfinished
//   EscapeLength("\x1B(B")           // 0: neither CSI nor OSC
//
// SumOutsideEscapes(text, measure) adds up measure() of the runs of text
// between its sequences: text measured as if they were not there.
//
//   SumOutsideEscapes("\x1B[1mab\x1B[0mc", Count)  // Count("ab") + Count("c")

#ifndef LOGTABLE_UTILS_TEXT_ESCAPE_SEQUENCES_HPP_
#define LOGTABLE_UTILS_TEXT_ESCAPE_SEQUENCES_HPP_

#include <cstddef>
#include <string_view>

#include "slice.hpp"

namespace logtable::text {

inline constexpr char kEscape = '\x1B';

constexpr std::size_t EscapeLength(std::string_view text) {
  if (text.size() < 2 || text[0] != kEscape) return 0;
  std::size_t i = 2;
  if (text[1] == '[') {
    while (i < text.size() && text[i] >= 0x30 && text[i] <= 0x3F) ++i;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F) ++i;
    if (i < text.size() && text[i] >= 0x40 && text[i] <= 0x7E) ++i;
    return i;
  }
  if (text[1] == ']') {
    // Whichever comes first: a BEL, or an ESC with a backslash after it.
    // Found by find(), which is memchr() outside constant evaluation: an
    // OSC holds a link's whole address.
    const std::size_t bel = text.find('\a', i);
    for (std::size_t esc = text.find(kEscape, i); esc < bel;
         esc = text.find(kEscape, esc + 1)) {
      if (esc + 1 < text.size() && text[esc + 1] == '\\') return esc + 2;
    }
    return bel == std::string_view::npos ? text.size() : bel + 1;
  }
  return 0;
}

// An ESC that begins no sequence is part of its run. An OSC among them
// sets *osc, if osc is given.
template <class Measure>
std::size_t SumOutsideEscapes(std::string_view text, Measure measure,
                              bool* osc = nullptr) {
  std::size_t sum = 0;
  std::size_t from = 0;  // where the run after the last sequence begins
  std::size_t esc = text.find(kEscape);
  while (esc != std::string_view::npos) {
    const std::size_t n = EscapeLength(Slice(text, esc, text.size()));
    if (n == 0) {
      esc = text.find(kEscape, esc + 1);
      continue;
    }
    if (osc != nullptr && text[esc + 1] == ']') *osc = true;
    sum += measure(Slice(text, from, esc));
    from = esc + n;
    esc = text.find(kEscape, from);
  }
  return sum + measure(Slice(text, from, text.size()));
}

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_ESCAPE_SEQUENCES_HPP_
