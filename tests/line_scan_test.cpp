// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's scanner over each kernel, against the byte loop of
// tests/support/scan_model.hpp and CountCharacters(): every stop of random
// texts of every length up to a few windows, read from views whose buffer
// goes on past their end with tabs and line feeds that must never be seen;
// and the kernels against each other, mask by mask.

#include "utils/text/line_scan.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scan_model.hpp"
#include "utils/text/terminal_width.hpp"
#include "utils/text/window_portable.hpp"
#if LOGTABLE_FAST_PATHS >= 2 && defined(__SSE2__)
#include "utils/text/window_sse2.hpp"
#define LOGTABLE_TEST_SSE2 1
#endif

namespace logtable::text::scan {
namespace {

using logtable_test::ScanModel;
using namespace std::literals;

// A text of n bytes drawn from bytes: tabs and line feeds among them, and
// well-formed and broken UTF-8.
std::string RandomText(std::size_t n, std::string_view bytes,
                       std::mt19937& rng) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += bytes[rng() % bytes.size()];
  return text;
}

// Bytes of every class: tabs, line feeds, ASCII, continuation bytes at
// the edges of the narrow ranges, and every kind of lead byte.
constexpr std::string_view kBytes =
    "a\t\n\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE1\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF3\xF4\xF5\xFF"sv;

TEST(LineScanTest, CountsInlineAsDecodeDoes) {
  std::mt19937 rng(8);
  for (std::size_t size = 0; size <= 12; ++size) {
    for (int round = 0; round < 2000; ++round) {
      const std::string text = RandomText(size, kBytes.substr(3), rng);
      ASSERT_EQ(CountInline(text), CountCharacters(text))
          << testing::PrintToString(text);
    }
  }
}

// The count for processors without the popcnt instruction, which this one
// may have: every single bit, and random words.
TEST(LineScanTest, CountsBitsWithoutPopcount) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    ASSERT_EQ(CountWithoutPopcount(bit), 1U) << i;
    ASSERT_EQ(CountWithoutPopcount(~bit), 63U) << i;
  }
  for (int round = 0; round < 10000; ++round) {
    const std::uint64_t x = rng();
    ASSERT_EQ(CountWithoutPopcount(x),
              static_cast<std::size_t>(std::popcount(x)));
  }
}

#if LOGTABLE_TEST_SSE2
// Windows of random bytes of every class, and of every byte value: each
// mask of SSE2's kernel is its portable twin's.
TEST(LineScanTest, KernelsGiveTheSameMasks) {
  std::mt19937 rng(41);
  unsigned char bytes[64];
  for (int round = 0; round < 4000; ++round) {
    for (unsigned char& b : bytes) {
      b = round % 2 == 0
              ? static_cast<unsigned char>(rng())
              : static_cast<unsigned char>(
                    "a\t\n\x1B[0;m~\x7F\x01 \x80\xBF\xC2\xE1\xED\xF1\xF4"
                        [rng() % 20]);
    }
    const portable::Window p(bytes);
    const sse2::Window s(bytes);
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_EQ(p.Stops().tabs, s.Stops().tabs);
    ASSERT_EQ(p.Stops().stops, s.Stops().stops);
    ASSERT_EQ(p.Stops().high, s.Stops().high);
    ASSERT_EQ(p.Stops<true>().controls, s.Stops<true>().controls);
    ASSERT_EQ((p.Stops<false, true>().esc), (s.Stops<false, true>().esc));
    ASSERT_EQ(p.Terminal().continuation, s.Terminal().continuation);
    ASSERT_EQ(p.Terminal().wide, s.Terminal().wide);
    ASSERT_EQ(p.Terminal().e4, s.Terminal().e4);
    ASSERT_EQ(p.Terminal().b7, s.Terminal().b7);
    ASSERT_EQ(p.LineFeeds(), s.LineFeeds());
    ASSERT_EQ(p.Continuation(), s.Continuation());
    ASSERT_EQ(p.Utf8().continuation, s.Utf8().continuation);
    ASSERT_EQ(p.Utf8().lead2, s.Utf8().lead2);
    ASSERT_EQ(p.Utf8().lead3, s.Utf8().lead3);
    ASSERT_EQ(p.Utf8().lead4, s.Utf8().lead4);
    ASSERT_EQ(p.Escapes().esc, s.Escapes().esc);
    ASSERT_EQ(p.Escapes().open, s.Escapes().open);
    ASSERT_EQ(p.Escapes().above, s.Escapes().above);
    ASSERT_EQ(p.Escapes().final, s.Escapes().final);
    ASSERT_EQ(p.Osc().close, s.Osc().close);
    ASSERT_EQ(p.Osc().backslash, s.Osc().backslash);
    ASSERT_EQ(p.Osc().bel, s.Osc().bel);
    ASSERT_EQ(p.AsciiWithoutStops<false>(), s.AsciiWithoutStops<false>());
    ASSERT_EQ(p.AsciiWithoutStops<true>(), s.AsciiWithoutStops<true>());
  }
  // Every byte value in every place of a window of ASCII.
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 64; ++at) {
      std::memset(bytes, 'x', sizeof bytes);
      bytes[at] = static_cast<unsigned char>(value);
      const portable::Window p(bytes);
      const sse2::Window s(bytes);
      ASSERT_EQ(
          p.Stops().stops | p.Stops().high | p.Utf8().lead3 | p.Escapes().final,
          s.Stops().stops | s.Stops().high | s.Utf8().lead3 | s.Escapes().final)
          << value << " at " << at;
      ASSERT_EQ(p.Osc().close | p.Osc().backslash << 1 | p.Osc().bel << 2,
                s.Osc().close | s.Osc().backslash << 1 | s.Osc().bel << 2)
          << value << " at " << at;
      const TerminalClasses pt = p.Terminal();
      const TerminalClasses st = s.Terminal();
      const StopClasses ps = p.Stops<true, true>();
      const StopClasses ss = s.Stops<true, true>();
      ASSERT_EQ(ps.controls | pt.wide << 1 | ps.esc << 2,
                ss.controls | st.wide << 1 | ss.esc << 2)
          << value << " at " << at;
      ASSERT_EQ(pt.continuation | pt.e4 << 1 | pt.b7 << 2,
                st.continuation | st.e4 << 1 | st.b7 << 2)
          << value << " at " << at;
      ASSERT_EQ(p.AsciiWithoutStops<false>(), s.AsciiWithoutStops<false>())
          << value << " at " << at;
      ASSERT_EQ(p.AsciiWithoutStops<true>(), s.AsciiWithoutStops<true>())
          << value << " at " << at;
    }
  }
}
#endif

// The scanner over each kernel.
template <class W>
class ScannerTest : public testing::Test {};
#if LOGTABLE_TEST_SSE2
using Kernels = testing::Types<portable::Window, sse2::Window>;
#else
using Kernels = testing::Types<portable::Window>;
#endif
TYPED_TEST_SUITE(ScannerTest, Kernels);

// Reads text as the aligner writes lines out, each from its start in
// starts: a line's first stop, then the tabs of the line below, which may
// lie blocks ahead, then the rest of the line, reading on into those
// blocks; held to the plain twin.
template <class W>
void ExpectWriterAgrees(std::string_view text,
                        const std::vector<std::size_t>& starts) {
  ScanModel plain_stops(text);
  BasicScanner<W> writer(text);
  for (std::size_t n = 0; n < starts.size(); ++n) {
    std::size_t at = starts[n];
    for (bool first = true;; first = false) {
      const Stop f = writer.NextStop(at);
      const Stop p = plain_stops.NextStop(at);
      ASSERT_EQ(f.at, p.at) << "writing, from " << at;
      ASSERT_EQ(f.cell_width, p.cell_width) << "writing, from " << at;
      if (first && n + 1 < starts.size()) {
        ASSERT_EQ(writer.TabsOfLine(starts[n + 1]),
                  plain_stops.TabsOfLine(starts[n + 1]))
            << "the line below " << at;
      }
      if (!p.tab) break;
      at = p.at + 1;
    }
  }
}

// Reads text with both scanners, every stop and from every line's start,
// and holds them to the same results, and to CountCharacters().
template <class W>
void ExpectTwinsAgree(std::string_view text) {
  SCOPED_TRACE(testing::Message()
               << "text \"" << testing::PrintToString(std::string(text))
               << "\"");
  BasicScanner<W> fast_stops(text);
  ScanModel plain_stops(text);
  BasicScanner<W> fast_lines(text);
  const std::size_t last_lf = text.rfind('\n');
  const auto ends = [&] {
    return last_lf == std::string_view::npos ? 0 : last_lf + 1;
  };
  ASSERT_EQ(fast_stops.LinesEnd(), ends());
  ASSERT_EQ(plain_stops.LinesEnd(), ends());
  bool line_begins = true;
  for (std::size_t at = 0; at <= text.size();) {
    if (line_begins) {
      const Rest f = fast_lines.RestOfLine(at);
      const Rest p = plain_stops.RestOfLine(at);
      ASSERT_EQ(f.end, p.end) << "line at " << at;
      ASSERT_EQ(f.tabs, p.tabs) << "line at " << at;
      ASSERT_EQ(fast_stops.Untabbed(at, ends), plain_stops.Untabbed(at, ends))
          << "line at " << at;
      ASSERT_EQ(fast_stops.LineFeedFrom(at, ends),
                plain_stops.LineFeedFrom(at, ends))
          << "line at " << at;
    }
    const Stop f = fast_stops.NextStop(at);
    const Stop p = plain_stops.NextStop(at);
    ASSERT_EQ(f.at, p.at) << "from " << at;
    ASSERT_EQ(f.tab, p.tab) << "from " << at;
    ASSERT_EQ(f.cell_width, p.cell_width) << "from " << at;
    ASSERT_EQ(p.cell_width, CountCharacters(Slice(text, at, p.at)));
    line_begins = !p.tab;
    at = p.at + 1;
  }
  // As the aligner reads a piece: a line taken, then the one before it
  // written, from the same scanner.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at <= text.size();) {
    starts.push_back(at);
    at = plain_stops.RestOfLine(at).end + 1;
  }
  BasicScanner<W> back(text);
  const auto read_line = [&](std::size_t at) {
    for (;;) {
      const Stop f = back.NextStop(at);
      const Stop p = plain_stops.NextStop(at);
      ASSERT_EQ(f.at, p.at) << "going back, from " << at;
      ASSERT_EQ(f.tab, p.tab) << "going back, from " << at;
      ASSERT_EQ(f.cell_width, p.cell_width) << "going back, from " << at;
      if (!p.tab) return;
      at = p.at + 1;
    }
  };
  for (std::size_t n = 0; n < starts.size(); ++n) {
    if (n + 1 < starts.size()) read_line(starts[n + 1]);
    read_line(starts[n]);
    if (testing::Test::HasFatalFailure()) return;
  }
  ExpectWriterAgrees<W>(text, starts);
}

// Short lines; lines of many cells across blocks of 64 bytes; long runs of
// well-formed text of each length, so that sequences cross the blocks at
// every place; and every class of byte.
TYPED_TEST(ScannerTest, AgreesWithTheModel) {
  std::mt19937 rng(64);
  for (const std::string_view bytes :
       {"ab\t\t\n\xC3\xA9\x80\xE2\xC1\xE0\xA0\xC0"sv,
        "abcdefgh\t\xC3\xA9\xC3\xA9\x80\xE2\x9C\x93\xC1\xE0\xC0"sv,
        "abcdefghijklmnopqrstuvwxyz\xC3\xA9\xE4\xB8\x80\xF1\x80\x80\x80"sv,
        kBytes}) {
    for (std::size_t size = 0; size <= 200; ++size) {
      for (int round = 0; round < 20; ++round) {
        // What follows the text in its buffer is not the text's.
        const std::string buffer =
            RandomText(size, bytes, rng) + "\t\n\t\n\xC3";
        ExpectTwinsAgree<TypeParam>(std::string_view(buffer.data(), size));
        if (this->HasFatalFailure()) return;
      }
    }
  }
}

// Long cells of ASCII, which the fast scanner passes over 64 bytes at a
// time, with one byte or sequence of another kind at every place: a stop,
// well-formed and broken UTF-8, and a lead byte cut off by the end.
TYPED_TEST(ScannerTest, AgreesOnLongCells) {
  for (const std::size_t size : {260, 384, 450}) {
    for (const std::string_view other :
         {"\t"sv, "\n"sv, "\xC3\xA9"sv, "\xE2\x9C\x93"sv, "\x80"sv, "\xC3"sv}) {
      for (std::size_t at = 0; at + other.size() <= size; ++at) {
        std::string buffer(size, 'x');
        buffer.replace(at, other.size(), other);
        buffer += "\t\n";
        ExpectTwinsAgree<TypeParam>(std::string_view(buffer.data(), size));
        if (this->HasFatalFailure()) return;
      }
    }
  }
  // A sequence cut off at every place of a line whose first stop ends the
  // first block, with the line below soon after it: a writer reads the
  // block of the line below before the blocks up to it.
  for (const std::string_view cut :
       {"\xC3"sv, "\xE4\xB8"sv, "\xF1\x80"sv, "\xF1\x80\x80"sv}) {
    for (std::size_t at = 64; at <= 200; ++at) {
      const std::string buffer = std::string(63, 'x') + "\t" +
                                 std::string(at - 64, 'x') + std::string(cut) +
                                 "\tx\nab\tc\n" + std::string(70, 'y');
      ExpectTwinsAgree<TypeParam>(buffer);
      if (this->HasFatalFailure()) return;
    }
  }
}

// A cell's width under the options, by the obvious loops.
std::size_t ModelWidth(std::string_view cell, unsigned o) {
  const auto between = [o](std::string_view run) {
    return Terminal(o) ? TerminalColumns(run) : CountInline(run);
  };
  return Escapes(o) ? SumOutsideEscapes(cell, between) : between(cell);
}

// Reads text with the scanner that counts widths under the options, as
// the aligner does: every stop from every cell's start, each line then
// read again after the one below it, and the whole again as held text that
// the first reading found well-formed. Each column cell counts as
// ModelWidth().
template <class W, unsigned o>
void ExpectOptionWidths(std::string_view text) {
  SCOPED_TRACE(testing::Message()
               << "text \"" << testing::PrintToString(std::string(text))
               << "\", escapes " << Escapes(o) << ", terminal " << Terminal(o));
  ScanModel plain_stops(text);
  const auto expect_stop = [&](BasicScanner<W, o>& s, std::size_t at) {
    const Stop f = s.NextStop(at);
    const Stop p = plain_stops.NextStop(at);
    EXPECT_EQ(f.at, p.at) << "from " << at;
    EXPECT_EQ(f.tab, p.tab) << "from " << at;
    // Trailing cells are never measured, and may count otherwise, but
    // never more than their bytes.
    if (p.tab) {
      EXPECT_EQ(f.cell_width, ModelWidth(Slice(text, at, p.at), o))
          << "from " << at;
    } else {
      EXPECT_LE(f.cell_width, p.at - at) << "from " << at;
    }
    return p;
  };
  BasicScanner<W, o> first(text);
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at <= text.size();) {
    starts.push_back(at);
    Stop p;
    do {
      p = expect_stop(first, at);
      at = p.at + 1;
    } while (p.tab);
  }
  BasicScanner<W, o> again(text, first.well_formed());
  const auto read_line = [&](std::size_t at) {
    for (Stop p = expect_stop(again, at); p.tab;) {
      at = p.at + 1;
      p = expect_stop(again, at);
    }
  };
  for (std::size_t n = 0; n < starts.size(); ++n) {
    if (n + 1 < starts.size()) read_line(starts[n + 1]);
    read_line(starts[n]);
  }
}

// Reads text under each set of options.
template <class W>
void ExpectWidthsUnderEachOption(std::string_view text) {
  ExpectOptionWidths<W, kEscapes>(text);
  ExpectOptionWidths<W, kTerminal>(text);
  ExpectOptionWidths<W, kEscapes | kTerminal>(text);
}

// Random text of the bytes that make sequences, and break them off, with
// stops, controls, UTF-8 and wide and combining characters among them;
// then coloured cells moved along by one byte at a time, so that each part
// of a sequence meets the end of a block of 64 at every place, the byte
// after a text that ends in one included; then long cells.
TYPED_TEST(ScannerTest, CountsWidthsUnderTheOptions) {
  std::mt19937 rng(27);
  for (const std::string_view bytes :
       {"\x1B[31m;a\t\n"sv, "\x1B\x1B[[]0?;m@~ !\x7F\a\\\t\n\xC3\xA9z\x80"sv,
        "\xE4\xB8\xAD\xCC\x81\x01\x1B[m\t\na"sv,
        "\x1B]\x1B]\a\\8;a\t\n\x1B["sv}) {
    for (std::size_t size = 0; size <= 200; ++size) {
      for (int round = 0; round < 20; ++round) {
        const std::string buffer = RandomText(size, bytes, rng) + "[1m\t\n";
        ExpectWidthsUnderEachOption<TypeParam>(
            std::string_view(buffer.data(), size));
        if (this->HasFatalFailure()) return;
      }
    }
  }
  // Ideographs of 2 and their neighbours of 1, whole and cut off, among
  // stops, controls and sequences: pieces, so that whole ones meet the end
  // of a block of 64 at every place.
  for (int round = 0; round < 400; ++round) {
    static constexpr std::string_view kPieces[] = {"\xE4\xB8\xAD",
                                                   "\xE9\xBF\xBF",
                                                   "\xE4\xB7\x80",
                                                   "\xE3\x81\x82",
                                                   "\xEA\xB0\x80",
                                                   "\xE5\x80",
                                                   "\xC3\xA9",
                                                   "\xBF",
                                                   "a",
                                                   "\x01",
                                                   "\x1B[1m",
                                                   "\t",
                                                   "\n"};
    std::string buffer;
    while (buffer.size() < 150) buffer += kPieces[rng() % std::size(kPieces)];
    ExpectWidthsUnderEachOption<TypeParam>(buffer);
    if (this->HasFatalFailure()) return;
  }
  for (std::size_t shift = 0; shift <= 70; ++shift) {
    for (const std::string_view cell :
         {"\x1B[1;31mred\x1B[0m"sv, "\x1B[38;5;208m\xC3\xA9\x1B[m"sv,
          "\x1B]8;;x\a\x1B[4mlink"sv, "\x1B[?9;??????1m?"sv,
          "\x1B]8;;file://host/home/alice/a/rather/long/path/to/a/file.txt"
          "\x1B\\name\x1B]8;;\x1B\\"sv,
          "\x1B]0;\x1B[1m\x1B]x\x1B\x1B\\ok\x1B]2;t\a\xC3\xA9"sv,
          "\xE4\xB8\x1B]8;;x\a\xC3\xA9\x1B]8;;\x1B\\"sv}) {
      std::string buffer(shift, 'x');
      for (int i = 0; i < 6; ++i) buffer += std::string(cell) + "\t";
      buffer += "\x1B[1m\nx\ty\n\x1B[1m";
      for (std::size_t size = buffer.size() - 4; size <= buffer.size();
           ++size) {
        ExpectWidthsUnderEachOption<TypeParam>(
            std::string_view(buffer.data(), size));
      }
    }
  }
  // A sequence, a control or a wide character at every place of a long cell
  // of ASCII, whose blocks the scanner may pass over without their masks.
  for (std::size_t at = 0; at + 4 <= 300; ++at) {
    std::string buffer(300, 'x');
    buffer.replace(at, 4, "\x1B[1m");
    ExpectWidthsUnderEachOption<TypeParam>(buffer + "\tx\n");
    buffer.replace(at, 4, "\x7F\xE4\xB8\xAD");
    buffer += "\tx\n";
    ExpectWidthsUnderEachOption<TypeParam>(buffer);
  }
}

}  // namespace
}  // namespace logtable::text::scan
