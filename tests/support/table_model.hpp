// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// A deliberately plain model of the aligner's output rules, for checking the
// real one against: whole lines split into cells, each block found by
// looking up and down from the cell, widths counted from the table of
// well-formed UTF-8 sequences. It shares nothing with the aligner, and is
// quadratic where the aligner is linear: use it on short texts.

#ifndef LOGTABLE_TESTS_SUPPORT_TABLE_MODEL_HPP_
#define LOGTABLE_TESTS_SUPPORT_TABLE_MODEL_HPP_

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "utils/text/column_aligner.hpp"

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

// The width of column k in the block that holds line i's cell, found by
// looking up and down from it.
inline std::size_t BlockWidth(
    const std::vector<std::vector<std::string>>& lines, std::size_t i,
    std::size_t k, const logtable::text::AlignerSettings& settings) {
  auto has = [&](std::size_t j) { return lines[j].size() - 1 > k; };
  std::size_t first = i;
  while (first > 0 && has(first - 1)) --first;
  std::size_t last = i;
  while (last + 1 < lines.size() && has(last + 1)) ++last;
  std::size_t width = settings.min_width;
  for (std::size_t j = first; j <= last; ++j) {
    width = std::max(width, Characters(lines[j][k]) + settings.padding);
  }
  return width;
}

}  // namespace model_detail

// What the aligner writes for text, joined.
inline std::string ModelAlign(const std::string& text,
                              const logtable::text::AlignerSettings& settings) {
  using model_detail::Characters;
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
    const std::size_t columns = lines[i].size() - 1;
    for (std::size_t k = 0; k < columns; ++k) {
      const std::size_t width = model_detail::BlockWidth(lines, i, k, settings);
      if (k > 0 && settings.bars) out += '|';
      out += lines[i][k];
      out += std::string(width - Characters(lines[i][k]), settings.pad_char);
    }
    if (columns > 0 && settings.bars) out += '|';
    out += lines[i].back();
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
