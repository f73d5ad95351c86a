// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The message shapes the benchmarks run, each made at any size by repeating
// a unit: plain text, short word cells, all tabs (a million at 1 MiB), all
// line feeds, one very wide line among narrow ones, and multi-byte UTF-8
// cells; and those the aligner runs by itself, some of them drawn from a
// repeatable stream of numbers: log lines, CJK text, long cells, lines
// with one tab somewhere, lines with and without tabs in turn, and
// numbers.

#ifndef LOGTABLE_BENCH_MESSAGES_HPP_
#define LOGTABLE_BENCH_MESSAGES_HPP_

#include <cstddef>
#include <cstdio>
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

// A repeatable stream of numbers, for the shapes that vary.
class Draw {
 public:
  // A number from lo to hi, both included.
  std::size_t operator()(std::size_t lo, std::size_t hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return lo + static_cast<std::size_t>(state_ % (hi - lo + 1));
  }

 private:
  unsigned long long state_ = 0x2545F4914F6CDD1DULL;
};

// Lines made by line() until the text has size bytes, cut there.
template <class Line>
std::string Lines(std::size_t size, Line line) {
  std::string s;
  s.reserve(size + 4096);
  Draw draw;
  while (s.size() < size) line(s, draw);
  s.resize(size);
  return s;
}

// A word of n letters.
inline void Word(std::string& s, Draw& draw, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + draw(0, 25));
}

// Log lines: a timestamp, a level, a service and a message of 40 to 80
// bytes, the first three ending in tabs.
inline void LogLine(std::string& s, Draw& draw) {
  static const char* const levels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
  static const char* const services[] = {"api", "auth-service", "db",
                                         "scheduler", "cache-7"};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "2026-12-25T%02zu:%02zu:%02zu.%03zuZ\t",
                draw(0, 23), draw(0, 59), draw(0, 59), draw(0, 999));
  s += stamp;
  s += levels[draw(0, 3)];
  s += '\t';
  s += services[draw(0, 4)];
  s += '\t';
  const std::size_t end = s.size() + draw(40, 80);
  while (s.size() < end) {
    Word(s, draw, draw(2, 9));
    s += ' ';
  }
  s.resize(end);
  s += '\n';
}

// Four columns of CJK text (three bytes a character) and a trailing cell.
inline void CjkLine(std::string& s, Draw& draw) {
  for (int k = 0; k < 5; ++k) {
    for (std::size_t i = draw(1, 6); i > 0; --i) {
      const std::size_t c = 0x4E00 + draw(0, 2000);
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    s += k < 4 ? '\t' : '\n';
  }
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
      {"plain71",
       [](std::size_t n) {
         return Repeat(
             "lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
             "eiusm\n",
             n);
       }},
      {"loglines", [](std::size_t n) { return Lines(n, LogLine); }},
      {"cjk", [](std::size_t n) { return Lines(n, CjkLine); }},
      {"longcells",
       [](std::size_t n) {
         return Lines(n, [](std::string& s, Draw& draw) {
           s.append(draw(200, 2000), 'x');
           s += '\t';
           s.append(draw(200, 2000), 'y');
           s += '\t';
           s.append(draw(200, 2000), 'z');
           s += '\n';
         });
       }},
      {"onetab",
       [](std::size_t n) {
         return Lines(n, [](std::string& s, Draw& draw) {
           const std::size_t tab = draw(0, 98);
           for (std::size_t i = 0; i < 99; ++i) {
             if (i == tab) s += '\t';
             s += static_cast<char>('a' + i % 26);
           }
           s += '\n';
         });
       }},
      {"alternate",
       [](std::size_t n) {
         return Repeat("name\tvalue of it\nand a line with no tab at all\n", n);
       }},
      {"numeric",
       [](std::size_t n) {
         return Lines(n, [](std::string& s, Draw& draw) {
           for (int k = 0; k < 12; ++k) {
             s += std::to_string(draw(0, 99999999) >> (4 * draw(0, 6)));
             s += k < 11 ? '\t' : '\n';
           }
         });
       }},
      // The words, every cell coloured and reset: escape sequences, for
      // the aligner's option of escapes of no width (bench/options.sh).
      {"coloured",
       [](std::size_t n) {
         return Repeat(
             "\x1B[31malpha\x1B[0m\t\x1B[32mbeta\x1B[0m\t\x1B[1mgamma\x1B[0m\t"
             "\x1B[34mdelta\x1B[0m\t\x1B[35mepsilon\x1B[0m\t\x1B[36mzeta\x1B["
             "0m\t"
             "\x1B[4meta\x1B[0m\t\x1B[33mtheta\x1B[0m\n",
             n);
       }},
  };
  return shapes;
}

inline constexpr std::size_t kMiB = 1 << 20;

}  // namespace logtable_bench

#endif  // LOGTABLE_BENCH_MESSAGES_HPP_
