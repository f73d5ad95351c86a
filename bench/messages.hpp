// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The message shapes the benchmarks run, each made at any size by repeating
// a unit: plain text, short word cells, all tabs (a million at 1 MiB), all
// line feeds, one very wide line among narrow ones, and multi-byte UTF-8
// cells; and those the aligner runs by itself, some of them drawn from a
// repeatable stream of numbers: log lines, CJK text, long cells, lines
// with one tab somewhere, lines with and without tabs in turn, numbers,
// ps(1)'s output, /etc/passwd, short log lines, coloured CJK and OSC 8
// hyperlinks.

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

// Short log lines of 40 to 80 bytes in all: a time, a level and a
// service ending in tabs, then a message.
inline void ShortLogLine(std::string& s, Draw& draw) {
  static const char* const levels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
  static const char* const services[] = {"api", "auth", "db", "cron"};
  const std::size_t begin = s.size();
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02zu:%02zu:%02zu\t", draw(0, 23),
                draw(0, 59), draw(0, 59));
  s += stamp;
  s += levels[draw(0, 3)];
  s += '\t';
  s += services[draw(0, 3)];
  s += '\t';
  const std::size_t end = begin + draw(40, 80) - 1;
  while (s.size() < end) {
    Word(s, draw, draw(2, 9));
    s += ' ';
  }
  s.resize(end);
  s += '\n';
}

// What ps -eo user,pid,pcpu,pmem,vsz,rss,tty,stat,start,time,args prints,
// its columns tab-separated: a header, then a process a line, its command
// the trailing cell.
inline void PsLine(std::string& s, Draw& draw) {
  static const char* const users[] = {"root", "www-data", "postgres", "alice",
                                      "systemd+"};
  static const char* const commands[] = {
      "/usr/sbin/sshd -D",
      "nginx: worker process",
      "postgres: checkpointer",
      "/usr/lib/systemd/systemd-journald",
      "bash",
      "/usr/bin/python3 /opt/app/server.py --port 8080"};
  if (s.empty()) {
    s += "USER\tPID\t%CPU\t%MEM\tVSZ\tRSS\tTT\tSTAT\tSTARTED\tTIME\tCOMMAND\n";
  }
  char line[160];
  std::snprintf(line, sizeof line,
                "%s\t%zu\t%zu.%zu\t%zu.%zu\t%zu\t%zu\t%s\t%s\t%02zu:%02zu\t"
                "%zu:%02zu:%02zu\t",
                users[draw(0, 4)], draw(1, 4194304), draw(0, 99), draw(0, 9),
                draw(0, 20), draw(0, 9), draw(0, 9999999), draw(0, 999999),
                draw(0, 3) == 0 ? "pts/0" : "?", draw(0, 1) == 0 ? "Ss" : "S<l",
                draw(0, 23), draw(0, 59), draw(0, 99), draw(0, 59),
                draw(0, 59));
  s += line;
  s += commands[draw(0, 5)];
  s += '\n';
}

// /etc/passwd with its colons made tabs.
inline void PasswdLine(std::string& s, Draw& draw) {
  static const char* const names[] = {"root",  "daemon",          "bin",
                                      "sys",   "www-data",        "postgres",
                                      "alice", "systemd-network", "nobody"};
  static const char* const shells[] = {"/bin/bash", "/usr/sbin/nologin",
                                       "/bin/sync", "/bin/false"};
  const char* const name = names[draw(0, 8)];
  const std::size_t id = draw(0, 65534);
  char line[200];
  std::snprintf(line, sizeof line, "%s\tx\t%zu\t%zu\t%s,,,\t/home/%s\t%s\n",
                name, id, draw(0, 65534), name, name, shells[draw(0, 3)]);
  s += line;
}

// A header line above columns of one character.
inline std::string HeaderAboveOneChar(std::size_t size) {
  std::string s = "name\tkind\tsize\towner\tgroup\tmode\tflag\tnote\n";
  s += Repeat("a\tb\tc\td\te\tf\tg\th\n", size - s.size());
  return s;
}

// Four CJK cells and a trailing one, each coloured and reset.
inline void ColouredCjkLine(std::string& s, Draw& draw) {
  for (int k = 0; k < 5; ++k) {
    s += "\x1B[3";
    s += static_cast<char>('1' + k);
    s += 'm';
    for (std::size_t i = draw(1, 6); i > 0; --i) {
      const std::size_t c = 0x4E00 + draw(0, 2000);
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    s += "\x1B[0m";
    s += k < 4 ? '\t' : '\n';
  }
}

// A list of files as ls --hyperlink prints them, its columns tab-separated:
// each name an OSC 8 link to its file, then its size and its date.
inline void HyperlinkLine(std::string& s, Draw& draw) {
  std::string name;
  Word(name, draw, draw(3, 14));
  name += draw(0, 1) == 0 ? ".txt" : ".tar.gz";
  s += "\x1B]8;;file://host/home/alice/";
  s += name;
  s += "\x1B\\";
  s += name;
  s += "\x1B]8;;\x1B\\\t";
  s += std::to_string(draw(0, 99999999));
  s += "\t2026-12-";
  s += std::to_string(draw(10, 31));
  s += '\n';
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
      // What users write: ps(1)'s output, /etc/passwd, short log lines, a
      // header over columns of one character, and one line of the whole
      // size with no line feed.
      {"ps", [](std::size_t n) { return Lines(n, PsLine); }},
      {"passwd", [](std::size_t n) { return Lines(n, PasswdLine); }},
      {"shortlogs", [](std::size_t n) { return Lines(n, ShortLogLine); }},
      {"header", HeaderAboveOneChar},
      {"oneline",
       [](std::size_t n) {
         return Repeat("lorem ipsum dolor sit amet, consectetur adipiscing ",
                       n);
       }},
      // For the options (bench/options.sh): CJK coloured in every cell,
      // and a list of OSC 8 hyperlinks.
      {"colouredcjk", [](std::size_t n) { return Lines(n, ColouredCjkLine); }},
      {"hyperlinks", [](std::size_t n) { return Lines(n, HyperlinkLine); }},
  };
  return shapes;
}

inline constexpr std::size_t kMiB = 1 << 20;

}  // namespace logtable_bench

#endif  // LOGTABLE_BENCH_MESSAGES_HPP_
