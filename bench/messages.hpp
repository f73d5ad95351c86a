// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The message shapes the benchmarks run, each made at any size by repeating
// a unit: plain text, short word cells, all tabs (a million at 1 MiB), all
// line feeds, one very wide line among narrow ones, and multi-byte UTF-8
// cells.

#ifndef LOGTABLE_BENCH_MESSAGES_HPP_
#define LOGTABLE_BENCH_MESSAGES_HPP_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace logtable_bench {

inline std::string Repeat(std::string_view unit, std::size_t size) {
  std::string s;
  s.reserve(size);
  while (s.size() + unit.size() <= size) s += unit;
  s += unit.substr(0, size - s.size());
  return s;
}

inline std::string OneWideLine(std::size_t size) {
  std::string s = Repeat("ab\tcd\n", size / 4);
  s += "w\t" + std::string(size / 2, 'x') + "\n";
  s += Repeat("ab\tcd\n", size - s.size());
  return s;
}

struct Shape {
  const char* name;
  std::string (*make)(std::size_t size);
};

inline const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"plain", [](std::size_t n) { return Repeat("lorem ipsum dolor ", n); }},
      {"words", [](std::size_t n) { return Repeat("alpha\tbeta\tgam\n", n); }},
      {"tabs", [](std::size_t n) { return std::string(n, '\t'); }},
      {"linefeeds", [](std::size_t n) { return std::string(n, '\n'); }},
      {"onewide", OneWideLine},
      {"utf8",
       [](std::size_t n) {
         return Repeat("h\xC3\xA9llo\tw\xC3\xB6rld\t\xE2\x9C\x93\xE2\x9C\x93\n",
                       n);
       }},
  };
  return shapes;
}

// The texts the aligner is measured on by itself (bench/aligner.cpp).
inline const std::vector<Shape>& AlignerShapes() {
  static const std::vector<Shape> shapes = {
      {"plain",
       [](std::size_t n) {
         return Repeat("lorem ipsum dolor sit amet, consectetur adipiscing\n",
                       n);
       }},
      {"words",
       [](std::size_t n) {
         return Repeat("alpha\tbeta\tgamma\tdelta\tepsilon\tzeta\teta\ttheta\n",
                       n);
       }},
      {"tabline", [](std::size_t n) { return std::string(n, '\t'); }},
      {"tabrows",
       [](std::size_t n) { return Repeat(std::string(1000, '\t') + "\n", n); }},
      {"linefeeds", [](std::size_t n) { return std::string(n, '\n'); }},
      {"onechar",
       [](std::size_t n) { return Repeat("a\tb\tc\td\te\tf\tg\th\n", n); }},
      {"utf8",
       [](std::size_t n) {
         return Repeat("h\xC3\xA9llo\tw\xC3\xB6rld\t\xE2\x9C\x93\xE2\x9C\x93\n",
                       n);
       }},
      {"onewide", OneWideLine},
      // Cells padded by 100, past any short run of padding.
      {"widecells",
       [](std::size_t n) {
         return Repeat(std::string(100, 'w') + "\tx\nab\tcd\n", n);
       }},
  };
  return shapes;
}

inline constexpr std::size_t kMiB = 1 << 20;

}  // namespace logtable_bench

#endif  // LOGTABLE_BENCH_MESSAGES_HPP_
