// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's scanner, fast twin against plain, whichever of them the
// build puts to use: every line and cell of random texts of every length up
// to a few blocks, read from views whose buffer goes on past their end with
// tabs and line feeds that must never be seen.

#include "utils/text/line_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace logtable::text::scan {
namespace {

using namespace std::literals;

// A text of n bytes drawn from bytes: tabs and line feeds among them, and
// well-formed and broken UTF-8.
std::string RandomText(std::size_t n, std::string_view bytes,
                       std::mt19937& rng) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += bytes[rng() % bytes.size()];
  return text;
}

TEST(LineScanTest, FastTwinsAgreeWithPlainOnes) {
  std::mt19937 rng(64);
  // Short lines; and lines of many cells, across blocks of 64 bytes.
  for (const std::string_view bytes :
       {"ab\t\t\n\xC3\xA9\x80\xE2\xC1\xE0\xA0\xC0"sv,
        "abcdefgh\t\xC3\xA9\xC3\xA9\x80\xE2\x9C\x93\xC1\xE0\xC0"sv}) {
    for (std::size_t size = 0; size <= 200; ++size) {
      for (int round = 0; round < 20; ++round) {
        // What follows the text in its buffer is not the text's.
        const std::string buffer =
            RandomText(size, bytes, rng) + "\t\n\t\n\xC3";
        const std::string_view text(buffer.data(), size);
        SCOPED_TRACE(testing::Message()
                     << "text \"" << testing::PrintToString(std::string(text))
                     << "\"");
        fast::Scanner fast_lines(text);
        const plain::Scanner plain_lines(text);
        for (std::size_t at = 0; at < text.size();) {
          const Line f = fast_lines.ScanLine(at);
          const Line p = plain_lines.ScanLine(at);
          ASSERT_EQ(f.end, p.end) << "line at " << at;
          ASSERT_EQ(f.tabs, p.tabs) << "line at " << at;
          fast::Cells fast_cells(text, at, f);
          plain::Cells plain_cells(text, at, p);
          for (std::size_t k = 0; k < p.tabs; ++k) {
            const Cell fc = fast_cells.Next();
            const Cell pc = plain_cells.Next();
            ASSERT_EQ(fc.begin, pc.begin) << "cell " << k << " of line " << at;
            ASSERT_EQ(fc.tab, pc.tab) << "cell " << k << " of line " << at;
            ASSERT_EQ(CharactersOf(text, fc), CharactersOf(text, pc))
                << "cell " << k << " of line " << at;
          }
          ASSERT_EQ(fast_cells.at(), plain_cells.at());
          at = p.end + 1;
        }
      }
    }
  }
}

}  // namespace
}  // namespace logtable::text::scan
