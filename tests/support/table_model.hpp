// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// A deliberately plain model of the aligner's output rules, for checking the
// real one against: whole lines split into cells, each block found by
// looking up and down from the cell, widths counted from the table of
// well-formed UTF-8 sequences (or by TerminalColumns(), tested on its own),
// escape sequences taken out byte by byte. It shares nothing with the
// aligner, and is quadratic where the aligner is linear: use it on short
// texts.

#ifndef LOGTABLE_TESTS_SUPPORT_TABLE_MODEL_HPP_
#define LOGTABLE_TESTS_SUPPORT_TABLE_MODEL_HPP_

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "utils/text/column_aligner.hpp"
#include "utils/text/terminal_width.hpp"

namespace logtable_test {

namespace model_detail {

inline std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == sep) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// The length of the well-formed UTF-8 sequence at s[i], or 0.
inline std::size_t WellFormed(const std::string& s, std::size_t i) {
  auto at = [&](std::size_t j) -> int {
    return j < s.size() ? static_cast<unsigned char>(s[j]) : -1;
  };
  auto in = [&](std::size_t j, int lo, int hi) {
    return at(j) >= lo && at(j) <= hi;
  };
  auto tail = [&](std::size_t n) {
    for (std::size_t j = 2; j < n; ++j) {
      if (!in(i + j, 0x80, 0xBF)) return false;
    }
    return true;
  };
  const int b = at(i);
  if (b >= 0 && b <= 0x7F) return 1;
  if (in(i, 0xC2, 0xDF) && in(i + 1, 0x80, 0xBF)) return 2;
  if (b == 0xE0 && in(i + 1, 0xA0, 0xBF) && tail(3)) return 3;
  if ((in(i, 0xE1, 0xEC) || in(i, 0xEE, 0xEF)) && in(i + 1, 0x80, 0xBF) &&
      tail(3)) {
    return 3;
  }
  if (b == 0xED && in(i + 1, 0x80, 0x9F) && tail(3)) return 3;
  if (b == 0xF0 && in(i + 1, 0x90, 0xBF) && tail(4)) return 4;
  if (in(i, 0xF1, 0xF3) && in(i + 1, 0x80, 0xBF) && tail(4)) return 4;
  if (b == 0xF4 && in(i + 1, 0x80, 0x8F) && tail(4)) return 4;
  return 0;
}

inline std::size_t Characters(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const std::size_t len = WellFormed(s, i);
    i += len == 0 ? 1 : len;
  }
  return n;
}

// Where the CSI sequence whose parameters begin at s[i] ends: parameter
// bytes, then intermediate bytes, then one final byte, or s's end.
inline std::size_t PastCsi(const std::string& s, std::size_t i) {
  while (i < s.size() && s[i] >= '0' && s[i] <= '?') ++i;
  while (i < s.size() && s[i] >= ' ' && s[i] <= '/') ++i;
  if (i < s.size() && s[i] >= '@' && s[i] <= '~') ++i;
  return i;
}

// Where the OSC sequence whose text begins at s[i] ends: after BEL or
// ESC \\, or at s's end.
inline std::size_t PastOsc(const std::string& s, std::size_t i) {
  for (; i < s.size(); ++i) {
    if (s[i] == '\a') return i + 1;
    if (s[i] == '\x1B' && i + 1 < s.size() && s[i + 1] == '\\') return i + 2;
  }
  return i;
}

// The runs of s between its CSI and OSC sequences, read byte by byte.
inline std::vector<std::string> WithoutEscapes(const std::string& s) {
  std::vector<std::string> runs(1);
  for (std::size_t i = 0; i < s.size();) {
    const bool sequence = s[i] == '\x1B' && i + 1 < s.size() &&
                          (s[i + 1] == '[' || s[i + 1] == ']');
    if (!sequence) {
      runs.back() += s[i++];
      continue;
    }
    runs.emplace_back();
    i = s[i + 1] == '[' ? PastCsi(s, i + 2) : PastOsc(s, i + 2);
  }
  return runs;
}

// The width of a cell as the settings count it.
// The width of a cell as the settings count it: with escapes, of each run
// between them on its own.
inline std::size_t Width(const std::string& cell,
                         const logtable::text::AlignerSettings& settings) {
  const std::vector<std::string> runs =
      settings.escapes ? WithoutEscapes(cell) : std::vector<std::string>{cell};
  std::size_t width = 0;
  for (const std::string& run : runs) {
    width += settings.width == logtable::text::CellWidth::kTerminal
                 ? logtable::text::TerminalColumns(run)
                 : Characters(run);
  }
  return width;
}

inline constexpr std::size_t kDropped = static_cast<std::size_t>(-1);

// The column cells of a line split at its tabs: one before each tab, and
// with right_trailing the last cell too, when the line has a tab and that
// cell's column is right-aligned.
inline std::size_t Columns(const std::vector<std::string>& line,
                           const logtable::text::AlignerSettings& settings) {
  const std::size_t tabs = line.size() - 1;
  return settings.right_trailing && tabs > 0 && settings.Right(tabs) ? tabs + 1
                                                                     : tabs;
}

// The width of column k in the block that holds line i's cell, found by
// looking up and down from it, or kDropped; tab stops not yet counted.
inline std::size_t BlockWidth(
    const std::vector<std::vector<std::string>>& lines, std::size_t i,
    std::size_t k, const logtable::text::AlignerSettings& settings) {
  auto has = [&](std::size_t j) { return Columns(lines[j], settings) > k; };
  std::size_t first = i;
  while (first > 0 && has(first - 1)) --first;
  std::size_t last = i;
  while (last + 1 < lines.size() && has(last + 1)) ++last;
  std::size_t widest = 0;
  for (std::size_t j = first; j <= last; ++j) {
    widest = std::max(widest, Width(lines[j][k], settings));
  }
  if (settings.drop_empty && widest == 0) return kDropped;
  return std::max(settings.min_width, widest + settings.padding);
}

// Column cell k of a column width wide, padded as the settings ask; barred
// when a bar went before it. A line's last cell (right_trailing's) has
// nothing after it, and no fill when it has no width.
inline void AppendCell(std::string& out, const std::string& cell, std::size_t k,
                       std::size_t width, bool barred, bool last,
                       const logtable::text::AlignerSettings& settings) {
  const std::size_t tab = settings.tab_width;
  const bool tab_stops = settings.pad_char == '\t' && tab > 0;
  // With tab stops, the columns from the stop the column begins at: the
  // bar's, then the cell's, up to a stop.
  std::size_t own = Width(cell, settings);
  if (tab_stops) {
    if (barred) {
      ++own;
      ++width;
    }
    width = (width + tab - 1) / tab * tab;
  }
  const std::size_t room = width - own;
  const char pad = settings.pad_char;
  if (!settings.Right(k)) {
    out += cell;
    if (!tab_stops) {
      out += std::string(room, pad);
      return;
    }
    // A tab at a time, as an editor moves on to the next stop.
    for (std::size_t column = own; column < width;
         column = (column / tab + 1) * tab) {
      out += '\t';
    }
  } else if (tab_stops) {
    const std::size_t gap =
        std::min({room, settings.padding, settings.tab_width});
    if (!last || Width(cell, settings) > 0) out += std::string(room - gap, ' ');
    out += cell;
    if (gap > 0 && !last) out += '\t';
  } else {
    const std::size_t gap = std::min(room, settings.padding);
    if (!last || Width(cell, settings) > 0) out += std::string(room - gap, pad);
    out += cell;
    if (!last) out += std::string(gap, pad);
  }
}

}  // namespace model_detail

// What the aligner writes for text, joined.
inline std::string ModelAlign(const std::string& text,
                              const logtable::text::AlignerSettings& settings) {
  std::vector<std::string> raw = model_detail::Split(text, '\n');
  // A text that ends with a line feed has no unfinished line after it.
  const bool ends_with_lf = raw.back().empty();
  if (ends_with_lf) raw.pop_back();
  std::vector<std::vector<std::string>> lines;
  lines.reserve(raw.size());
  for (const std::string& l : raw) {
    lines.push_back(model_detail::Split(l, '\t'));
  }

  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t columns = model_detail::Columns(lines[i], settings);
    const bool last_is_column = columns == lines[i].size();
    bool bar = false;  // a cell written before, on this line
    for (std::size_t k = 0; k < columns; ++k) {
      const std::size_t width = model_detail::BlockWidth(lines, i, k, settings);
      if (width == model_detail::kDropped) {
        out += lines[i][k];
        continue;
      }
      const bool barred = bar && settings.bars;
      if (barred) out += '|';
      bar = true;
      model_detail::AppendCell(out, lines[i][k], k, width, barred,
                               k + 1 == lines[i].size(), settings);
    }
    if (!last_is_column) {
      if (bar && settings.bars) out += '|';
      out += lines[i].back();
    }
    if (i + 1 < lines.size() || ends_with_lf) out += '\n';
  }
  return out;
}

// What the log table of message looks like.
inline std::string ModelTable(const std::string& message) {
  return ModelAlign(
      "Log Type\tMessage\nINFO\t" + message + "\n",
      {.min_width = 0, .padding = 3, .pad_char = ' ', .bars = true});
}

}  // namespace logtable_test

#endif  // LOGTABLE_TESTS_SUPPORT_TABLE_MODEL_HPP_
