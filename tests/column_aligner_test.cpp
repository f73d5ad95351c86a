// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/text/column_aligner.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/recording_writer.hpp"
#include "tests/support/table_model.hpp"
#include "utils/io/buffered_writer.hpp"

namespace logtable::text {
namespace {

using logtable_test::Fault;
using logtable_test::kFaultError;
using logtable_test::RecordingWriter;
using namespace std::literals;

constexpr AlignerSettings kTable{
    .min_width = 0, .padding = 3, .pad_char = ' ', .bars = true};

// The writes of the standard table, one by one.
std::vector<std::string> StandardWrites() {
  return {"Log Type", "   ",     "|", "Message",     "\n",
          "INFO",     "       ", "|", "Hello World", "\n"};
}

std::string Align(std::string_view text, AlignerSettings settings = kTable) {
  RecordingWriter out;
  ColumnAligner aligner(out, settings);
  EXPECT_EQ(aligner.Write(text).written, text.size());
  EXPECT_FALSE(aligner.Flush());
  return out.Joined();
}

std::string Repeat(std::string_view s, std::size_t n) {
  std::string all;
  while (n-- > 0) all += s;
  return all;
}

// The columns each line's bars stand in as expand(1) and an editor show
// text of one byte a column, a tab moving on to the next multiple of tab.
std::vector<std::vector<std::size_t>> BarColumns(std::string_view text,
                                                 std::size_t tab) {
  std::vector<std::vector<std::size_t>> bars(1);
  std::size_t column = 0;
  for (const char c : text) {
    if (c == '\n') {
      bars.emplace_back();
      column = 0;
      continue;
    }
    if (c == '|') bars.back().push_back(column);
    column = c == '\t' ? (column / tab + 1) * tab : column + 1;
  }
  if (bars.back().empty()) bars.pop_back();
  return bars;
}

struct RuleCase {
  const char* name;
  std::string in;
  std::string out;
  friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class AlignRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(AlignRulesTest, Aligns) {
  EXPECT_EQ(Align(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AlignRulesTest,
    testing::Values(
        RuleCase{"Standard", "Log Type\tMessage\nINFO\tHello World\n",
                 "Log Type   |Message\nINFO       |Hello World\n"},
        RuleCase{"Nothing", "", ""},
        RuleCase{"NoTabNoPaddingNoBar", "plain\n", "plain\n"},
        RuleCase{"EmptyTrailingCellGetsItsBar", "a\t\n", "a   |\n"},
        RuleCase{"EmptyColumnCellsAreThreeWide", "\t\t\n", "   |   |\n"},
        RuleCase{"TrailingCellsAreNeverMeasured", "a\tlong trailing\nbb\tc\n",
                 "a    |long trailing\nbb   |c\n"},
        RuleCase{"TablessLineEndsEveryBlock", "aaaa\tx\nb\ty\tz\nc\n\nd\tw\n",
                 "aaaa   |x\nb      |y   |z\nc\n\nd   |w\n"},
        RuleCase{"EmptyLineEndsEveryBlock", "aaaa\tb\n\nc\td\n",
                 "aaaa   |b\n\nc   |d\n"},
        RuleCase{"LineWithoutColumnEndsItsBlock", "a\tbbbb\tc\nd\te\nf\tg\th\n",
                 "a   |bbbb   |c\nd   |e\nf   |g   |h\n"},
        RuleCase{"WiderColumnLater", "a\tb\tc\nd\teeeeee\tf\n",
                 "a   |b        |c\nd   |eeeeee   |f\n"},
        RuleCase{"BlockOpenedBelowAnotherGoesOn",
                 "a\tb\tc\nd\teeeee\tf\ng\th\ti\n",
                 "a   |b       |c\nd   |eeeee   |f\ng   |h       |i\n"},
        RuleCase{"BlocksOfDifferentHeights",
                 "a\tx\nbb\tccc\td\ty\ne\tf\tgggggg\tz\nh\ti\tw\n",
                 "a    |x\nbb   |ccc   |d        |y\n"
                 "e    |f     |gggggg   |z\nh    |i     |w\n"},
        RuleCase{"BlockStartsBelowOneThatEnded",
                 "a\tb\tc\nd\teeeeee\tf\tg\nh\ti\tj\tk\nl\tm\nn\to\tp\n"
                 "q\tr\ts\n",
                 "a   |b        |c\nd   |eeeeee   |f   |g\n"
                 "h   |i        |j   |k\nl   |m\nn   |o   |p\nq   |r   |s\n"},
        RuleCase{"CarriageReturnIsText", "a\r\tb\r\nxy\tz\n",
                 "a\r   |b\r\nxy   |z\n"},
        RuleCase{"MeasuredInCharacters", "h\xC3\xA9llo\tx\nab\ty\n",
                 "h\xC3\xA9llo   |x\nab      |y\n"},
        // Cells past the first 64 bytes of a line, measured in characters:
        // one across the 64th byte, with characters of two bytes before and
        // after it (74 characters in 80 bytes), then one wholly after it.
        RuleCase{"LongCellsMeasuredInCharacters",
                 "\xC3\xA9" + std::string(68, 'a') + Repeat("\xC3\xA9", 5) +
                     "\t\xC3\xA9\xC3\xA9\tx\nab\ty\tz\n",
                 "\xC3\xA9" + std::string(68, 'a') + Repeat("\xC3\xA9", 5) +
                     "   |\xC3\xA9\xC3\xA9   |x\nab" + std::string(75, ' ') +
                     "|y    |z\n"},
        // 70 bytes of ASCII, then 3 two-byte and 2 three-byte characters.
        RuleCase{"LongCellOfManyKinds",
                 std::string(70, 'a') + Repeat("\xC3\xA9", 3) +
                     Repeat("\xE2\x9C\x93", 2) + "\tx\nab\ty\n",
                 std::string(70, 'a') + Repeat("\xC3\xA9", 3) +
                     Repeat("\xE2\x9C\x93", 2) + "   |x\nab" +
                     std::string(76, ' ') + "|y\n"},
        RuleCase{"InvalidBytesCountOne", "\xFF\xE2\x82\tx\nab\ty\n",
                 "\xFF\xE2\x82   |x\nab    |y\n"},
        // Words of eight bytes: a sequence across two of them, a stray
        // continuation byte after it, and forms that are not two-byte
        // sequences though they look alike.
        RuleCase{"SequencesAcrossWords",
                 "abcdefg\xC3\xA9hijklmn\x80z\tx\n\xC0\x80\tx\n\xE2\x9Cz\ty\nab"
                 "\tz\n",
                 "abcdefg\xC3\xA9hijklmn\x80z   |x\n"
                 "\xC0\x80" +
                     std::string(18, ' ') + "|x\n" + "\xE2\x9Cz" +
                     std::string(17, ' ') + "|y\n" + "ab" +
                     std::string(18, ' ') + "|z\n"},
        // Each line one tab more than the line above: every line starts a
        // block of its own, more of them at once than the walk keeps inside.
        RuleCase{"Staircase",
                 "a\tz\nbb\tc\tz\nd\teee\tf\tz\ng\th\tiiii\tj\tz\n"
                 "k\tl\tm\tnnnnn\to\tz\np\tq\tr\ts\ttttttt\tu\tz\n"
                 "v\tw\tx\ty\tz\t1\t2\tz\n",
                 "a    |z\n"
                 "bb   |c     |z\n"
                 "d    |eee   |f      |z\n"
                 "g    |h     |iiii   |j       |z\n"
                 "k    |l     |m      |nnnnn   |o        |z\n"
                 "p    |q     |r      |s       |tttttt   |u   |z\n"
                 "v    |w     |x      |y       |z        |1   |2   |z\n"},
        RuleCase{"NulIsText", "a\0b\tc\0\n"s, "a\0b   |c\0\n"s},
        RuleCase{"VerticalTabAndFormFeedAreText", "a\vb\f\tc\n",
                 "a\vb\f   |c\n"},
        RuleCase{"UnfinishedLastLine", "ab\tc\nd\te", "ab   |c\nd    |e"},
        RuleCase{"UnfinishedLastLineEndingInTab", "ab\tc\nd\t",
                 "ab   |c\nd    |"}),
    [](const testing::TestParamInfo<RuleCase>& info) {
      return info.param.name;
    });

// The options, each alone and with others.
TEST(ColumnAlignerTest, OptionsFollowTheirRules) {
  constexpr CellWidth kTerminal = CellWidth::kTerminal;
  const struct {
    const char* name;
    AlignerSettings settings;
    std::string in;
    std::string out;
  } cases[] = {
      {"terminal widths",
       {.padding = 2, .width = kTerminal},
       "\u4E2D\u6587\tx\nab\ty\n",
       "\u4E2D\u6587  x\nab    y\n"},
      // A Yijing hexagram among ideographs takes 1, and a broken sequence
      // 1 a byte: cells that look like ideographs alone, and are not.
      {"ideographs and what looks like them",
       {.padding = 1, .width = kTerminal},
       "\u4DC0\u4E2D\tx\n\xE4\xB8\xE4\xB8\xAD\ty\nab\tz\n",
       "\u4DC0\u4E2D  x\n\xE4\xB8\xE4\xB8\xAD y\nab   z\n"},
      // Vai is led by EA, as the ideographs past U+A000 are, and is 1 wide.
      {"Vai",
       {.padding = 1, .width = kTerminal},
       "\uA500\uA501\tx\nabc\ty\n",
       "\uA500\uA501  x\nabc y\n"},
      {"an ideograph, a broken lead and a letter",
       {.padding = 1, .width = kTerminal},
       "\u4E2D\xE4"
       "A\tx\nabcd\ty\n",
       "\u4E2D\xE4"
       "A x\nabcd y\n"},
      {"an emoji presentation",
       {.padding = 1, .width = kTerminal},
       "\u2764\uFE0F\tx\nab\ty\n",
       "\u2764\uFE0F x\nab y\n"},
      {"controls take no column",
       {.padding = 1, .width = kTerminal},
       "a\x01\x1F\x7F"
       "b\tx\nab\ty\n",
       "a\x01\x1F\x7F"
       "b x\nab y\n"},
      // DEL in text that is otherwise printable ASCII: in the first 16
      // bytes, then in the last few.
      {"DEL takes no column",
       {.padding = 1, .width = kTerminal},
       "abc\x7F"
       "defghijklmnop\tx\nab\ty\n",
       "abc\x7F"
       "defghijklmnop x\nab" +
           std::string(15, ' ') + "y\n"},
      {"DEL at the end takes no column",
       {.padding = 1, .width = kTerminal},
       "ab\tx\nabcdefghijklmnopq\x7F\ty\n",
       "ab" + std::string(16, ' ') + "x\nabcdefghijklmnopq\x7F y\n"},
      {"code points, as without options",
       {.padding = 1, .right_columns = 2},
       "e\u0301\tx\nab\ty\n",
       "e\u0301 x\nab y\n"},
      {"escapes take no width",
       {.padding = 1, .escapes = true},
       "\x1B[31mred\x1B[0m\tx\nab\ty\n",
       "\x1B[31mred\x1B[0m x\nab  y\n"},
      {"an unfinished escape ends at the tab",
       {.padding = 1, .escapes = true},
       "\x1B[31\tx\nab\ty\n",
       "\x1B[31   x\nab y\n"},
      {"a hyperlink",
       {.padding = 1, .width = kTerminal, .escapes = true},
       "\x1B]8;;http://x.org\x1B\\\u4E2D\x1B]8;;\x1B\\\tx\nabc\ty\n",
       "\x1B]8;;http://x.org\x1B\\\u4E2D\x1B]8;;\x1B\\  x\nabc y\n"},
      {"ESC alone is a character",
       {.padding = 1, .escapes = true},
       "\x1B(B\tx\nab\ty\n",
       "\x1B(B x\nab  y\n"},
      {"right-aligned",
       {.padding = 2, .right_columns = 1},
       "1\tx\n100\ty\n",
       "  1  x\n100  y\n"},
      {"right-aligned, filled with the padding character",
       {.padding = 2, .right_columns = 1, .pad_char = '.'},
       "1\tx\n100\ty\n",
       "..1..x\n100..y\n"},
      {"right-aligned with bars and a minimum",
       {.min_width = 6, .padding = 1, .bars = true, .right_all = true},
       "1\tab\tx\n",
       "    1 |   ab |x\n"},
      {"tab stops",
       {.padding = 1, .tab_width = 4, .pad_char = '\t'},
       "a\tx\nabcdefgh\ty\n",
       "a\t\t\tx\nabcdefgh\ty\n"},
      // A bar takes the column past a stop, and the cell after it is padded
      // from there: the next bars stand in one column, as expand -t4 shows,
      // "    |abc    |x" above "    |b      |y".
      {"bars among tab stops",
       {.padding = 1, .tab_width = 4, .pad_char = '\t', .bars = true},
       "\tabc\tx\n\tb\ty\n",
       "\t|abc\t|x\n\t|b\t\t|y\n"},
      // "  a |   abc |x" above "  b |     b |y".
      {"bars among tab stops, right-aligned",
       {.padding = 1,
        .tab_width = 4,
        .pad_char = '\t',
        .bars = true,
        .right_all = true},
       "a\tabc\tx\nb\tb\ty\n",
       "  a\t|   abc\t|x\n  b\t|     b\t|y\n"},
      // Padding past the tab width: the gap after the cell is one tab.
      {"tab stops, right-aligned, padding past the tab width",
       {.padding = 5, .tab_width = 2, .pad_char = '\t', .right_all = true},
       "1\tx\n100\ty\n",
       "     1\tx\n   100\ty\n"},
      {"tab stops, right-aligned",
       {.padding = 1, .tab_width = 4, .pad_char = '\t', .right_all = true},
       "1\tx\n100\ty\n",
       "  1\tx\n100\ty\n"},
      {"tab stops, right-aligned, no padding: no tab",
       {.padding = 0, .tab_width = 4, .pad_char = '\t', .right_all = true},
       "1\tx\n100\ty\n",
       "   1x\n 100y\n"},
      {"tabs without a tab width pad a tab a column",
       {.padding = 1, .right_columns = 2, .pad_char = '\t'},
       "a\tx\nab\ty\n",
       "a\t\tx\nab\ty\n"},
      {"an empty column dropped",
       {.padding = 1, .bars = true, .drop_empty = true},
       "a\t\tb\nc\t\td\n",
       "a |b\nc |d\n"},
      {"an empty first column dropped",
       {.padding = 1, .bars = true, .drop_empty = true},
       "\tb\n\tc\n",
       "b\nc\n"},
      {"a column of escapes alone dropped, its escapes kept",
       {.padding = 1, .bars = true, .escapes = true, .drop_empty = true},
       "\x1B[1m\ta\tb\n\tc\td\n",
       "\x1B[1ma |b\nc |d\n"},
      {"empty columns kept without the option",
       {.padding = 0, .bars = true},
       "\tb\n",
       "|b\n"},
      {"a last column right-aligned",
       {.padding = 2, .right_columns = 2, .right_trailing = true},
       "a\t1\nb\t100\n",
       "a    1\nb  100\n"},
      {"a trailing cell in the block of column cells",
       {.padding = 2, .right_columns = 2, .right_trailing = true},
       "a\t1\tx\nb\t100\n",
       "a    1  x\nb  100\n"},
      {"an empty trailing cell takes no fill, and no bar after it",
       {.padding = 1, .right_columns = 2, .bars = true, .right_trailing = true},
       "a\t\nbb\t12\n",
       "a  |\nbb |12\n"},
      {"a trailing cell right-aligned among tab stops",
       {.padding = 1,
        .tab_width = 4,
        .pad_char = '\t',
        .right_all = true,
        .right_trailing = true},
       "1\tx\n100\tyyy\n",
       "  1\t  x\n100\tyyy\n"},
      {"a trailing cell of a left-aligned column stays unmeasured",
       {.padding = 2, .right_columns = 4, .right_trailing = true},
       "a\tlong\nb\tc\td\n",
       "a  long\nb  c  d\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Align(c.in, c.settings), c.out) << c.name;
    EXPECT_EQ(logtable_test::ModelAlign(std::string(c.in), c.settings), c.out)
        << c.name << ", the model";
    // The lines of these share their blocks: shown with the tabs expanded,
    // each line's bars stand where the first line's do.
    if (c.settings.TabStops() && c.settings.bars) {
      const auto bars = BarColumns(c.out, c.settings.tab_width);
      for (const auto& line : bars) EXPECT_EQ(line, bars.front()) << c.name;
    }
  }
}

// A line of printable ASCII below one whose cells past the first are
// measured again when it reaches them: those cells are measured as the
// options count them, whether the line below is unfinished or in a write
// of its own.
TEST(ColumnAlignerTest, OptionsMeasureTheLineAboveAgain) {
  const AlignerSettings s{.min_width = 1,
                          .padding = 3,
                          .pad_char = '.',
                          .width = CellWidth::kTerminal};
  const std::string above("\t\x00\t\n", 4);
  for (const std::string below : {"\t\t", "\t\t\n"}) {
    const std::string want = logtable_test::ModelAlign(above + below, s);
    EXPECT_EQ(Align(above + below, s), want);
    RecordingWriter out;
    ColumnAligner aligner(out, s);
    (void)aligner.Write(above);
    (void)aligner.Write(below);
    EXPECT_FALSE(aligner.Flush());
    EXPECT_EQ(out.Joined(), want);
  }
}

TEST(ColumnAlignerTest, SettingsChangeWidthPaddingAndBars) {
  EXPECT_EQ(Align("a\tb\n", {.min_width = 6, .padding = 1}), "a     b\n");
  EXPECT_EQ(Align("a\tb\ncc\td\n", {.min_width = 6, .padding = 1}),
            "a     b\ncc    d\n");
  EXPECT_EQ(Align("abc\tb\n", {.padding = 2, .pad_char = '.'}), "abc..b\n");
  EXPECT_EQ(Align("a\tb\n", {.padding = 1, .bars = true}), "a |b\n");
}

TEST(ColumnAlignerTest, WritesEachPieceApart) {
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  (void)aligner.Write("Log Type\tMessage\nINFO\tHello World\n");
  EXPECT_TRUE(out.writes.empty()) << "written before the flush";
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.writes, StandardWrites());
}

// A cell given in many writes still goes out as one.
TEST(ColumnAlignerTest, CellsMaySpanWrites) {
  const std::string_view text = "Log Type\tMessage\nINFO\tHello World\nplain\n";
  std::vector<std::string> want = StandardWrites();
  want.insert(want.end(), {"plain", "\n"});
  for (std::size_t piece : {1, 4}) {
    RecordingWriter out;
    ColumnAligner aligner(out, kTable);
    for (std::size_t i = 0; i < text.size(); i += piece) {
      (void)aligner.Write(text.substr(i, piece));
    }
    EXPECT_FALSE(aligner.Flush());
    EXPECT_EQ(out.writes, want) << "in pieces of " << piece;
  }
}

// The held text begins in room inside the aligner, and moves to the heap
// whole when a line outgrows it, from a first write of one byte on.
TEST(ColumnAlignerTest, HeldTextMovesWholeOutOfTheRoomInside) {
  const std::string cell(300, 'x');
  for (std::size_t first : {1, 2, 255}) {
    const std::string text = std::string(first, 'a') + "\t" + cell + "\nb\tc\n";
    RecordingWriter out;
    ColumnAligner aligner(out, kTable);
    (void)aligner.Write(std::string_view(text).substr(0, first));
    (void)aligner.Write(std::string_view(text).substr(first));
    EXPECT_FALSE(aligner.Flush());
    EXPECT_EQ(out.Joined(), std::string(first, 'a') + "   |" + cell + "\nb" +
                                std::string(first + 2, ' ') + "|c\n")
        << "after a first write of " << first;
  }
}

TEST(ColumnAlignerTest, TablessLineWritesAllCollectedAtOnce) {
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  (void)aligner.Write("aaaa\tb\nc\td\nplain\ne\tf\n");
  EXPECT_EQ(out.Joined(), "aaaa   |b\nc      |d\nplain\n");
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "aaaa   |b\nc      |d\nplain\ne   |f\n");
}

// Lines with no tab that nothing is held of go out from the caller's own
// bytes, never copied: those that follow each other in a piece as one
// write, line feeds included; one whose line feed comes in a later piece
// as its text, then the line feed. One that came in pieces, and so is
// held, goes out as its text, then its line feed.
TEST(ColumnAlignerTest, TablessLinesGoOutUncopied) {
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  const std::string first = "a\tb\nstraight\non\nc\td\n";
  (void)aligner.Write(first);
  std::string message(100001, 'x');
  message[0] = '\n';
  const std::string_view pieces[] = {"INFO\t", message, "\n"};
  (void)aligner.WriteGathered(pieces);
  EXPECT_FALSE(aligner.Flush());
  const std::vector<std::string> want = {"a",
                                         "   ",
                                         "|",
                                         "b",
                                         "\n",
                                         "straight\non\n",  // 0 to 5
                                         "c",
                                         "      ",
                                         "|",
                                         "d",
                                         "\n",  // 6 to 10, a block with INFO
                                         "INFO",
                                         "   ",
                                         "|",
                                         "\n",
                                         message.substr(1),
                                         "\n"};  // 11 to 16
  ASSERT_EQ(out.writes, want);
  EXPECT_EQ(out.sources[5], first.data() + 4);
  EXPECT_EQ(out.sources[15], message.data() + 1);
  // After a write that ended with a line, too; and a line in pieces.
  const std::string next = "next\n";
  (void)aligner.Write("c\td\n");
  (void)aligner.Write(next);
  (void)aligner.Write("in ");
  (void)aligner.Write("pieces\n");
  EXPECT_FALSE(aligner.Flush());
  ASSERT_GE(out.writes.size(), 3U);
  EXPECT_EQ(std::vector<std::string>(out.writes.end() - 3, out.writes.end()),
            (std::vector<std::string>{"next\n", "in pieces", "\n"}));
  EXPECT_EQ(out.sources[out.sources.size() - 3], next.data());
  // A short line whose line feed begins the next piece, too.
  const std::string_view cut[] = {"short", "\n"};
  (void)aligner.WriteGathered(cut);
  ASSERT_GE(out.writes.size(), 2U);
  EXPECT_EQ(out.writes[out.writes.size() - 2], "short");
  EXPECT_EQ(out.sources[out.sources.size() - 2], cut[0].data());
}

// Gathered pieces are read as far as the span goes, and no further, even
// when the line they end in goes on from held text.
TEST(ColumnAlignerTest, GatheredPiecesEndWithTheirSpan) {
  const std::string_view all[] = {"x\t", "y", "NOT MINE"};
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  EXPECT_EQ(aligner.WriteGathered(std::span(all, 2)).written, 3U);
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "x   |y");
}

// A padding run longer than 64 KiB goes out in writes of 64 KiB.
TEST(ColumnAlignerTest, LongPaddingGoesOutInRunsOf64KiB) {
  RecordingWriter out;
  ColumnAligner aligner(out, {.min_width = 200000});
  (void)aligner.Write("a\tb\n");
  EXPECT_FALSE(aligner.Flush());
  std::vector<std::size_t> sizes;
  for (const std::string& w : out.writes) sizes.push_back(w.size());
  EXPECT_EQ(sizes,
            (std::vector<std::size_t>{1, 65536, 65536, 65536, 3391, 1, 1}));
}

// The padding that a long run needed is given back at a flush; later runs,
// longer than the room inside the aligner, still pad with pad_char alone.
TEST(ColumnAlignerTest, PaddingAfterALongRunWasGivenBack) {
  const AlignerSettings s{.padding = 0, .pad_char = '.'};
  const std::string wide = std::string(100000, 'w') + "\tx\ny\tz\n";
  EXPECT_TRUE(Align(wide, s) == logtable_test::ModelAlign(wide, s));
  RecordingWriter out;
  ColumnAligner aligner(out, s);
  (void)aligner.Write(wide);
  EXPECT_FALSE(aligner.Flush());
  out.writes.clear();
  const std::string narrow = std::string(100, 'a') + "\tx\nb\ty\n";
  (void)aligner.Write(narrow);
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), logtable_test::ModelAlign(narrow, s));
}

// Widths saturate: settings near the largest size still give every cell at
// least its own width, and a writer's failure ends the endless padding.
TEST(ColumnAlignerTest, SettingsNearTheLimitSaturate) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  const AlignerSettings settings[] = {
      {.padding = kMax},
      {.min_width = kMax - 1, .padding = kMax - 2},
      {.min_width = kMax, .padding = 1, .bars = true},
  };
  for (const AlignerSettings& s : settings) {
    RecordingWriter out(Fault::kFail, 4);
    ColumnAligner aligner(out, s);
    (void)aligner.Write("abc\tx\nd\ty\n");
    EXPECT_EQ(aligner.Flush(), kFaultError);
    ASSERT_EQ(out.writes.size(), 4U);
    EXPECT_EQ(out.writes[0], "abc");
    EXPECT_EQ(out.writes[3], std::string(65536, ' '));
  }
  // Tab stops: the width rounds up to a stop, and saturates there too.
  for (const std::size_t tab_width : {1, 4, 7}) {
    RecordingWriter out(Fault::kFail, 4);
    ColumnAligner aligner(out, {.min_width = kMax,
                                .padding = 1,
                                .tab_width = tab_width,
                                .pad_char = '\t'});
    (void)aligner.Write("abc\tx\nd\ty\n");
    EXPECT_EQ(aligner.Flush(), kFaultError);
    ASSERT_EQ(out.writes.size(), 4U);
    EXPECT_EQ(out.writes[0], "abc");
    EXPECT_EQ(out.writes[3], std::string(65536, '\t'));
  }
}

// Right alignment names columns 0 to 63 by their bits: column 64 and those
// past it are left-aligned, whatever bit 0 says.
TEST(ColumnAlignerTest, RightAlignsOnlyTheColumnsNamed) {
  const std::string text =
      Repeat("a\t", 66) + "z\n" + Repeat("bb\t", 66) + "z\n";
  const std::string want =
      " a " + Repeat("a  ", 65) + "z\n" + Repeat("bb ", 66) + "z\n";
  EXPECT_EQ(Align(text, {.padding = 1, .right_columns = 1}), want);
  EXPECT_EQ(Align(text, {.padding = 1, .right_all = true}),
            Repeat(" a ", 66) + "z\n" + Repeat("bb ", 66) + "z\n");
}

// Text in a heap block of exactly its size, which AddressSanitizer guards
// byte for byte (a std::string would hide a read past its end, at its
// NUL): no option reads past it, in one write or a byte at a time.
TEST(ColumnAlignerTest, ReadsNothingPastTheText) {
  const AlignerSettings settings[] = {
      kTable,
      {.padding = 1, .width = CellWidth::kTerminal},
      {.padding = 1, .escapes = true},
      {.padding = 1, .width = CellWidth::kTerminal, .escapes = true},
      {.padding = 1, .tab_width = 4, .pad_char = '\t', .right_all = true},
  };
  // Longer than a short write, which the aligner copies: read in place,
  // first as printable ASCII alone, which the options read to its end.
  const std::string source =
      Repeat("abc\tdefgh\n", 8) +
      "ab\tc\u4E2D\x1B[1m\td\nxyzxyzxyzxyzxyzxyz\x01\t\x1B[3\te\tf\n"
      "\xC3\tz";
  for (const AlignerSettings& s : settings) {
    for (std::size_t n = 1; n <= source.size(); ++n) {
      const std::string text = source.substr(0, n);
      const std::unique_ptr<char[]> exact(new char[n]);
      std::memcpy(exact.get(), text.data(), n);
      const std::string_view view(exact.get(), n);
      RecordingWriter whole;
      RecordingWriter bytes;
      {
        // Through a buffer, whose room the aligner stores short cells into
        // itself, reading 16 bytes from each one's start.
        io::BufferedWriter buffered(whole, 64);
        ColumnAligner aligner(buffered, s);
        (void)aligner.Write(view);
        EXPECT_FALSE(aligner.Flush());
        EXPECT_FALSE(buffered.Flush());
        ColumnAligner byte_at_a_time(bytes, s);
        for (std::size_t i = 0; i < n; ++i) {
          (void)byte_at_a_time.Write(view.substr(i, 1));
        }
        EXPECT_FALSE(byte_at_a_time.Flush());
      }
      const std::string want = logtable_test::ModelAlign(text, s);
      ASSERT_EQ(whole.Joined(), want) << testing::PrintToString(text);
      ASSERT_EQ(bytes.Joined(), want) << testing::PrintToString(text);
    }
  }
}

// Terminal widths pass over each ASCII control, wherever it lies in a cell
// long enough to be read 16 bytes at a time.
TEST(ColumnAlignerTest, TerminalWidthsPassOverEveryControl) {
  const AlignerSettings s{.padding = 1, .width = CellWidth::kTerminal};
  for (int c = 1; c <= 0x7F; c = c == 0x1F ? 0x7F : c + 1) {
    if (c == '\t' || c == '\n') continue;
    for (std::size_t at = 0; at < 40; ++at) {
      std::string cell(40, 'a');
      cell[at] = static_cast<char>(c);
      const std::string text = cell + "\tx\n" + std::string(41, 'b') + "\ty\n";
      ASSERT_EQ(Align(text, s), logtable_test::ModelAlign(text, s))
          << "control " << c << " at " << at;
    }
  }
}

// Widths of 4 Gi columns and more come out whole, though a block's widest
// cell is kept in 4 bytes: each padding run reaches the block's width. The
// writer keeps what is not padding (no cell begins with a space), and the
// length of each padding run.
TEST(ColumnAlignerTest, WidthsPastFourGiColumnsComeOutWhole) {
  if constexpr (sizeof(std::size_t) < 8) GTEST_SKIP() << "no such widths";
  class PaddingCounter final : public io::Writer {
   public:
    io::WriteResult DoWrite(std::string_view bytes) override {
      if (bytes.empty() || bytes.front() != ' ') {
        writes.emplace_back(bytes);
        padding.push_back(0);
      } else {
        padding.back() += bytes.size();  // a run, or a piece of one
      }
      return {bytes.size(), {}};
    }
    std::vector<std::string> writes;
    std::vector<std::size_t> padding;  // after each of writes
  };
  const std::size_t padding = (std::size_t{1} << 32) - 3;
  const std::size_t wide = padding + 6;  // of the widest cell
  PaddingCounter out;
  ColumnAligner aligner(out, {.padding = padding});
  (void)aligner.Write("ab\tx\nabcd\ty\nabcdef\tz\n");
  ASSERT_FALSE(aligner.Flush());
  EXPECT_EQ(out.writes, (std::vector<std::string>{"ab", "x", "\n", "abcd", "y",
                                                  "\n", "abcdef", "z", "\n"}));
  EXPECT_EQ(out.padding, (std::vector<std::size_t>{wide - 2, 0, 0, wide - 4, 0,
                                                   0, wide - 6, 0, 0}));
}

// Pieces whose sizes add up to more than memory can hold are refused whole,
// as running out of memory, before any of them is read.
TEST(ColumnAlignerTest, PiecesLargerThanMemoryAreRefused) {
  const char byte = 'x';
  const std::string_view huge(&byte, static_cast<std::size_t>(-1) / 4);
  const std::string_view pieces[] = {"a\tb\n", huge, huge, huge};
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  const io::WriteResult r = aligner.WriteGathered(pieces);
  EXPECT_EQ(r.error, io::OutOfMemory());
  EXPECT_EQ(r.written, 0U);
  EXPECT_EQ(aligner.Flush(), io::OutOfMemory());
  EXPECT_TRUE(out.writes.empty());
  // A writer that joins pieces refuses them the same way.
  EXPECT_EQ(io::WriteExactly(out, pieces), io::OutOfMemory());
  EXPECT_TRUE(out.writes.empty());
}

// Destroyed, the aligner writes out what it holds, an unfinished line too;
// after a failure it writes nothing more.
TEST(ColumnAlignerTest, DestroyedWritesOutWhatItHolds) {
  RecordingWriter out;
  {
    ColumnAligner aligner(out, kTable);
    (void)aligner.Write("a\tb\ncc\td");
  }
  EXPECT_EQ(out.Joined(), "a    |b\ncc   |d");
  RecordingWriter failing(Fault::kFail, 1);
  {
    ColumnAligner aligner(failing, kTable);
    (void)aligner.Write("a\tb\nplain\nc\td\n");
  }
  EXPECT_EQ(failing.Joined(), "a");
}

// A flushed aligner starts afresh: no width, held line or tab carries over
// into the next table, and a second flush writes nothing.
TEST(ColumnAlignerTest, FlushEmptiesTheAligner) {
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  (void)aligner.Write("wide cell\tx\nyy\tz\nopen\t");
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "wide cell   |x\nyy          |z\nopen        |");
  EXPECT_FALSE(aligner.Flush());
  out.writes.clear();
  out.sources.clear();

  const std::string plain = "plain\n";
  (void)aligner.Write(plain);
  EXPECT_EQ(out.Joined(), "plain\n") << "a tab-less line was held";
  EXPECT_EQ(out.sources[0], plain.data()) << "a tab-less line was copied";
  (void)aligner.Write("a\tb\nc\td\nend\nheld\tcell");
  EXPECT_EQ(out.Joined(), "plain\na   |b\nc   |d\nend\n");
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "plain\na   |b\nc   |d\nend\nheld   |cell");
}

// An unfinished line with a tab, flushed, leaves nothing of itself behind:
// a tab-less line written after it in pieces goes out at its end.
TEST(ColumnAlignerTest, FlushForgetsAnUnfinishedLine) {
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  (void)aligner.Write("open");
  (void)aligner.Write("\tcell");
  EXPECT_FALSE(aligner.Flush());
  (void)aligner.Write("pla");
  (void)aligner.Write("in\n");
  EXPECT_EQ(out.Joined(), "open   |cellplain\n");
}

// text aligned under settings with each of writes, the writes of its
// whole table, failing or falling short in turn: the flush ends there and
// returns the failure, what went before stays written, and a second flush
// writes nothing.
void ExpectEachFaultEndsTheFlush(std::string_view text,
                                 const AlignerSettings& settings,
                                 const std::vector<std::string>& writes) {
  for (Fault fault : {Fault::kFail, Fault::kShort}) {
    for (std::size_t k = 0; k < writes.size(); ++k) {
      SCOPED_TRACE(testing::Message()
                   << "fault " << static_cast<int>(fault) << " at write " << k
                   << " of " << testing::PrintToString(std::string(text)));
      RecordingWriter out(fault, k);
      ColumnAligner aligner(out, settings);
      (void)aligner.Write(text);
      const std::error_code e = aligner.Flush();

      std::vector<std::string> want(
          writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(k));
      if (fault == Fault::kShort) {
        want.push_back(writes[k].substr(0, writes[k].size() / 2));
        EXPECT_EQ(e, io::ShortWrite());
        EXPECT_EQ(e.message(), "short write");
      } else {
        EXPECT_EQ(e, kFaultError);
      }
      EXPECT_EQ(out.writes, want);

      EXPECT_FALSE(aligner.Flush());
      EXPECT_EQ(out.writes, want) << "a second flush wrote";
      if (testing::Test::HasFailure()) return;
    }
  }
}

// For every write of the standard table: a write that fails or falls short
// there ends the output, its failure comes back, and the aligner is empty.
TEST(ColumnAlignerTest, FirstFailingWriteEndsTheFlush) {
  ExpectEachFaultEndsTheFlush("Log Type\tMessage\nINFO\tHello World\n", kTable,
                              StandardWrites());
}

// The same for a table of several columns, with every option off and under
// each option: each write in turn fails or falls short, a bar, a fill, a
// cell, a padding run or the escapes of a dropped column.
TEST(ColumnAlignerTest, FirstFailingWriteEndsTheFlushUnderEachSetting) {
  const std::string text =
      "a\t\u4E2D\t\x1B[2m\t\x1B[1mb\x1B[0m\tx\nccc\td\t\te\ty\n";
  const AlignerSettings settings[] = {
      kTable,
      {.padding = 2, .bars = true, .right_all = true},
      {.padding = 1,
       .tab_width = 4,
       .right_columns = 1,
       .pad_char = '\t',
       .bars = true},
      {.padding = 5, .tab_width = 2, .pad_char = '\t', .right_all = true},
      {.padding = 1,
       .bars = true,
       .width = CellWidth::kTerminal,
       .escapes = true,
       .drop_empty = true},
  };
  for (const AlignerSettings& s : settings) {
    RecordingWriter whole;
    {
      ColumnAligner aligner(whole, s);
      (void)aligner.Write(text);
      ASSERT_FALSE(aligner.Flush());
    }
    ExpectEachFaultEndsTheFlush(text, s, whole.writes);
    if (HasFailure()) return;
  }
}

// A failure while a tab-less line is written out is kept: later text is
// dropped and the next flush reports it, once.
TEST(ColumnAlignerTest, FailureBeforeFlushIsKept) {
  RecordingWriter out(Fault::kFail, 1);
  ColumnAligner aligner(out, kTable);
  const io::WriteResult first = aligner.Write("ab\tc\nplain\nd\te\n");
  EXPECT_EQ(first.error, kFaultError);
  EXPECT_EQ(first.written, "ab\tc\n"sv.size()) << "the line not written";
  EXPECT_EQ(aligner.Write("more\n").error, kFaultError);
  EXPECT_EQ(aligner.Flush(), kFaultError);
  EXPECT_EQ(out.Joined(), "ab");
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "ab");
}

// The same for a line without a tab cut at the end of a piece, whose line
// feed begins the next: it goes out from the caller's bytes.
TEST(ColumnAlignerTest, FailureWritingACutLineIsKept) {
  RecordingWriter out(Fault::kFail, 0);
  ColumnAligner aligner(out, kTable);
  const std::string_view pieces[] = {"a line with no tab", "\nd\te\n"};
  const io::WriteResult first = aligner.WriteGathered(pieces);
  EXPECT_EQ(first.error, kFaultError);
  EXPECT_EQ(first.written, 0U) << "the line not written";
  EXPECT_EQ(aligner.Flush(), kFaultError);
  EXPECT_EQ(out.Joined(), "");
}

// The same for a long line without a tab, all that is held, which goes out
// as it is: at Flush(), and at the write that brings its line feed, which
// is taken through it.
TEST(ColumnAlignerTest, FailureWritingAHeldTablessLineIsKept) {
  const std::string line(100, 'x');
  for (const bool flushed : {true, false}) {
    SCOPED_TRACE(flushed ? "ended by Flush()" : "ended by its line feed");
    RecordingWriter out(Fault::kFail, 0);
    ColumnAligner aligner(out, kTable);
    EXPECT_FALSE(aligner.Write(line).error);
    if (!flushed) {
      const io::WriteResult end = aligner.Write(line + "\nd\te\n");
      EXPECT_EQ(end.error, kFaultError);
      EXPECT_EQ(end.written, line.size() + 1) << "through the line feed";
    }
    EXPECT_EQ(aligner.Flush(), kFaultError);
    EXPECT_EQ(out.Joined(), "");
    EXPECT_FALSE(aligner.Flush());
  }
}

// The same when the line without a tab came in short writes, the last of
// which ends it.
TEST(ColumnAlignerTest, FailureEndingAHeldLineIsKept) {
  RecordingWriter out(Fault::kFail, 1);
  ColumnAligner aligner(out, kTable);
  for (const std::string_view piece : {"ab\tc\n"sv, "pl"sv, "ain"sv}) {
    EXPECT_FALSE(aligner.Write(piece).error);
  }
  const io::WriteResult last = aligner.Write("\nd\te\n");
  EXPECT_EQ(last.error, kFaultError);
  EXPECT_EQ(last.written, 1U) << "the line feed that ended the line";
  EXPECT_EQ(aligner.Write("x").error, kFaultError);
  EXPECT_EQ(aligner.Flush(), kFaultError);
  EXPECT_EQ(out.Joined(), "ab");
  EXPECT_FALSE(aligner.Flush());
}

// A sink that writes back into the aligner feeding it, from its write
// numbered `at`: with Write(), WriteGathered() or Flush(). What the
// aligner answers is kept.
class WritingBack final : public io::Writer {
 public:
  enum class Call { kWrite, kGathered, kFlush };
  WritingBack(Call call, std::size_t at) : call_(call), at_(at) {}

  ColumnAligner* aligner = nullptr;
  std::string got;
  io::WriteResult answer;  // to the call made from inside
  bool called = false;

 private:
  io::WriteResult DoWrite(std::string_view bytes) override {
    if (calls_++ == at_) {
      called = true;
      const std::string_view pieces[] = {"back\t", "7\n"};
      switch (call_) {
        case Call::kWrite:
          answer = aligner->Write("back\t7\n");
          break;
        case Call::kGathered:
          answer = aligner->WriteGathered(pieces);
          break;
        case Call::kFlush:
          answer.error = aligner->Flush();
          break;
      }
    }
    got += bytes;
    return {bytes.size(), {}};
  }

  Call call_;
  std::size_t at_;
  std::size_t calls_ = 0;
};

// A write into the aligner from its own sink, while it writes out, is
// refused and changes nothing: at every write of a short table, a table
// longer than the room inside the aligner (whose lines, in writes of a
// byte, make the room for small writes), and a write-out that a line
// without a tab starts.
TEST(ColumnAlignerTest, WriteWhileWritingOutIsRefused) {
  std::string long_table;
  for (int i = 0; i < 80; ++i) {
    long_table += "cell " + std::to_string(i) + "\tvalue\n";
  }
  for (const std::string& table :
       {std::string("a\tb\nccc\td\n"), long_table,
        std::string("a\tb\nccc\td\nplain\nheld\tx")}) {
    const std::string want = Align(table);
    RecordingWriter counted;
    ColumnAligner counting(counted, kTable);
    (void)counting.Write(table);
    (void)counting.Flush();
    for (const auto call :
         {WritingBack::Call::kWrite, WritingBack::Call::kGathered,
          WritingBack::Call::kFlush}) {
      for (std::size_t at = 0; at < counted.writes.size(); ++at) {
        SCOPED_TRACE(testing::Message()
                     << "call " << static_cast<int>(call) << " at write " << at
                     << " of " << testing::PrintToString(table));
        for (const std::size_t piece : {table.size(), std::size_t{1}}) {
          WritingBack out(call, at);
          ColumnAligner aligner(out, kTable);
          out.aligner = &aligner;
          // In one write, and in writes of a byte, whose line feeds end
          // the lines held.
          for (std::size_t i = 0; i < table.size(); i += piece) {
            const std::string_view p = std::string_view(table).substr(i, piece);
            const io::WriteResult r = aligner.Write(p);
            EXPECT_FALSE(r.error) << r.error.message();
            EXPECT_EQ(r.written, p.size());
          }
          EXPECT_FALSE(aligner.Flush());
          ASSERT_TRUE(out.called);
          EXPECT_EQ(out.answer.error, std::errc::operation_in_progress)
              << out.answer.error.message();
          EXPECT_EQ(out.answer.written, 0U);
          EXPECT_EQ(out.got, want);
          // Nothing of the refused call is left behind.
          out.got.clear();
          (void)aligner.Write("x\ty\n");
          EXPECT_FALSE(aligner.Flush());
          EXPECT_EQ(out.got, "x   |y\n");
        }
      }
    }
  }
}

// Empty pieces, those with no data at all among them, are the empty text
// they are, wherever they fall: inside a held line, between lines and at
// a line's end.
TEST(ColumnAlignerTest, EmptyPiecesWithoutDataAreEmptyText) {
  const std::string_view none;
  const std::string_view pieces[] = {none,     "a\t", none,  "b", none,
                                     "\ncc\t", none,  "d\n", none};
  RecordingWriter out;
  ColumnAligner aligner(out, kTable);
  EXPECT_EQ(aligner.WriteGathered(pieces).written, 9U);
  EXPECT_FALSE(aligner.Write(none).error);
  (void)aligner.Write("open\t");
  EXPECT_FALSE(aligner.Write(none).error);
  EXPECT_FALSE(io::WriteExactly(aligner, std::span(pieces, 3)));
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "a      |b\ncc     |d\nopen   |a   |");
  // The Writer's own WriteGathered() takes them the same way.
  RecordingWriter plain;
  EXPECT_FALSE(io::WriteExactly(plain, pieces));
  EXPECT_EQ(plain.writes,
            (std::vector<std::string>{"a\t", "b", "\ncc\t", "d\n"}));
}

// A write of nothing still reaches the aligner: a failure it keeps comes
// back from it as from any other write.
TEST(ColumnAlignerTest, EmptyWriteReportsAKeptFailure) {
  RecordingWriter out(Fault::kFail, 0);
  ColumnAligner aligner(out, kTable);
  EXPECT_EQ(aligner.Write("plain\n").error, kFaultError);
  EXPECT_EQ(aligner.Write("").error, kFaultError);
  EXPECT_EQ(aligner.Write(std::string_view()).error, kFaultError);
  EXPECT_EQ(aligner.Flush(), kFaultError);
  EXPECT_FALSE(aligner.Write("").error);
}

// After 64 short writes that end lines the aligner has a room for small
// writes
// (LOGTABLE_FAST_PATHS 3): a text of every shape, in writes of each size
// around the room's and with a gathered write, an empty one and a flush
// among them, comes out as in one write.
TEST(ColumnAlignerTest, SmallWritesThroughTheRoomAlignAsOneWrite) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "cell " + std::to_string(i) + "\t" + std::string(i % 7, 'v') +
            (i % 5 == 0 ? "\n" : "\tz\n");
    if (i % 37 == 0) text += "plain line " + std::to_string(i) + "\n";
    if (i % 101 == 0) text += std::string(5000, 'w') + "\tlong\n";
  }
  text += "open\tend";  // no line feed
  const std::string half = text.substr(0, text.size() / 2);
  const std::string want = Align(half) + Align(text.substr(half.size()));
  for (const std::size_t piece : {1, 3, 7, 64, 1000, 4095, 4096, 4097}) {
    SCOPED_TRACE(testing::Message() << "writes of " << piece);
    RecordingWriter out;
    ColumnAligner aligner(out, kTable);
    // The first 64 lines, a short write each, make the room.
    std::size_t at = 0;
    for (int line = 0; line < 64; ++line) {
      const std::size_t end = text.find('\n', at) + 1;
      ASSERT_FALSE(aligner.Write(text.substr(at, end - at)).error);
      at = end;
    }
    std::size_t n = 0;
    while (at < text.size()) {
      const std::string_view p = std::string_view(text).substr(at, piece);
      const std::string_view upto = std::string_view(text).substr(
          at,
          at < half.size() ? std::min(p.size(), half.size() - at) : p.size());
      io::WriteResult r;
      if (++n % 11 == 0) {
        const std::string_view pieces[] = {upto.substr(0, 1), upto.substr(1)};
        r = aligner.WriteGathered(pieces);
      } else {
        r = aligner.Write(upto);
      }
      ASSERT_FALSE(r.error) << r.error.message();
      ASSERT_EQ(r.written, upto.size());
      if (n % 13 == 0) {
        ASSERT_FALSE(aligner.Write("").error);
      }
      at += upto.size();
      if (at == half.size()) {
        ASSERT_FALSE(aligner.Flush());
      }
    }
    ASSERT_FALSE(aligner.Flush());
    EXPECT_TRUE(out.Joined() == want) << "the output differs";
  }
}

// With the room, a line without a tab waits in it until it fills, or a
// write does not fit, or Flush(); without one (before 64 short writes
// have ended lines, and below level 3), it goes out at its line feed. A failure
// when the room's bytes go out hides the room: each later write sees it, until
// Flush() returns it, and then the room takes writes again.
TEST(ColumnAlignerTest, TheRoomHoldsSmallWritesUntilItGoesOut) {
  constexpr bool kRoom = LOGTABLE_FAST_PATHS >= 3;
  // Writes one byte at a time.
  const auto bytewise = [](ColumnAligner& aligner, std::string_view text) {
    io::WriteResult r;
    for (const char c : text) {
      r = aligner.Write({&c, 1});
      if (r.error) break;
    }
    return r;
  };
  {
    RecordingWriter out;
    ColumnAligner aligner(out, kTable);
    for (int i = 0; i < 64; ++i) ASSERT_FALSE(aligner.Write("x\n").error);
    EXPECT_EQ(out.Joined(), Repeat("x\n", 64));
    ASSERT_FALSE(bytewise(aligner, "plain\n").error);
    EXPECT_EQ(out.Joined().size(), kRoom ? 128U : 134U);
    ASSERT_FALSE(aligner.Flush());
    EXPECT_EQ(out.Joined(), Repeat("x\n", 64) + "plain\n");
  }
  // The room is made by 64 tabbed lines, held; its bytes fail to go out
  // when it fills, or, without it, the first line without a tab does.
  RecordingWriter out(Fault::kFail, 0);
  ColumnAligner aligner(out, kTable);
  for (int i = 0; i < 64; ++i) ASSERT_FALSE(aligner.Write("a\tb\n").error);
  const std::string line = "a line\n";
  io::WriteResult r;
  std::size_t lines = 0;
  while (!r.error && lines < 1000) {
    r = bytewise(aligner, line);
    ++lines;
  }
  EXPECT_EQ(r.error, kFaultError);
  EXPECT_EQ(lines, kRoom ? 4096 / line.size() + 1 : 1U);
  EXPECT_EQ(aligner.Write("y").error, kFaultError);
  EXPECT_EQ(aligner.Write("y\tz\n").error, kFaultError);
  EXPECT_EQ(aligner.Flush(), kFaultError);
  out.writes.clear();
  ASSERT_FALSE(bytewise(aligner, "q\tr\n").error);
  EXPECT_EQ(out.Joined(), "");
  ASSERT_FALSE(aligner.Flush());
  EXPECT_EQ(out.Joined(), "q   |r\n");
}

// Long cells, and padding runs around the longest that goes out in one
// write, written at once and in odd pieces.
TEST(ColumnAlignerTest, LongCellsComeOutWhole) {
  std::string in;
  std::string out;
  const std::size_t widest = 70000;
  for (std::size_t n : {std::size_t{1}, std::size_t{16384}, std::size_t{65535},
                        std::size_t{65536}, widest}) {
    in += std::string(n, 'a') + "\t" + std::string(n, 'b') + "\n";
    out += std::string(n, 'a') + std::string(widest + 3 - n, ' ') + "|" +
           std::string(n, 'b') + "\n";
  }
  in += std::string(40000, 'c') + "\n";
  out += std::string(40000, 'c') + "\n";
  EXPECT_TRUE(Align(in) == out);

  for (std::size_t piece : {std::size_t{7}, std::size_t{7001}}) {
    RecordingWriter w;
    ColumnAligner aligner(w, kTable);
    for (std::size_t i = 0; i < in.size(); i += piece) {
      (void)aligner.Write(std::string_view(in).substr(i, piece));
    }
    EXPECT_FALSE(aligner.Flush());
    EXPECT_TRUE(w.Joined() == out) << "in pieces of " << piece;
  }
}

// Shapes that a per-column recursion or a rescan per line would not
// survive: they must finish, and come out right.
TEST(ColumnAlignerTest, HandlesAMillionColumnsAndAMillionLines) {
  constexpr std::size_t kMillion = 1'000'000;
  std::string expected;
  for (std::size_t i = 0; i < kMillion; ++i) expected += i > 0 ? "|   " : "   ";
  expected += "|\n";
  EXPECT_EQ(Align(std::string(kMillion, '\t') + "\n"), expected);

  EXPECT_EQ(Align("a\tb\n" + std::string(kMillion, '\n')),
            "a   |b\n" + std::string(kMillion, '\n'));

  std::string tall;
  for (std::size_t i = 0; i < kMillion; ++i)
    tall += i == 7 ? "wide\t\n" : "\t\n";
  const std::string aligned = Align(tall);
  EXPECT_EQ(aligned.size(), kMillion * 9);
  EXPECT_EQ(aligned.substr(0, 9), "       |\n");
}

// Tables of every number of blocks up to 100, each block of its own width:
// the widths of the first few are kept apart from those of more; then
// past the widths inside the aligner, and through the pieces its widths
// grow in (of 8,192).
TEST(ColumnAlignerTest, AnyNumberOfBlocks) {
  // Lines of n cells each, of up to most bytes.
  const auto table = [](std::size_t lines, std::size_t n, std::size_t most) {
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
      for (std::size_t k = 0; k < n; ++k) {
        text += std::string((k * 7 + line * 3) % most, 'a') + "\t";
      }
      text += "end\n";
    }
    return text;
  };
  for (std::size_t n = 0; n <= 100; ++n) {
    const std::string text = table(3, n, 11);
    EXPECT_EQ(Align(text), logtable_test::ModelAlign(text, kTable))
        << n << " blocks";
  }
  for (const std::size_t n : {511, 512, 513, 8703, 8704, 8705, 20000}) {
    const std::string text = table(2, n, 5);
    ASSERT_EQ(Align(text), logtable_test::ModelAlign(text, kTable))
        << n << " blocks";
  }
}

// More long lines than any fixed table of them could hold, each longer
// than a block of the text, with its cell's tab past the first block.
TEST(ColumnAlignerTest, ManyLongLines) {
  std::string text;
  for (std::size_t i = 0; i < 70; ++i) {
    text += std::string(65 + i * 37 % 300, static_cast<char>('a' + i % 26)) +
            "\t" + std::to_string(i) + (i % 9 == 8 ? "\n\n" : "\n");
  }
  EXPECT_EQ(Align(text), logtable_test::ModelAlign(text, kTable));
}

// A cell of every class of lead byte, followed by every class of second
// byte and cut after one to four bytes, at places around the 8 and 16 bytes
// the scanner reads at once and the 64 it makes masks of: measured as the
// model measures it.
TEST(ColumnAlignerTest, MeasuresEveryClassOfLeadByte) {
  const unsigned char leads[] = {0x41, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
                                 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  const unsigned char seconds[] = {0x41, 0x80, 0x8F, 0x90, 0x9F,
                                   0xA0, 0xBF, 0xC0, 0xC3};
  for (const std::size_t offset : {0, 6, 7, 14, 15, 62, 63}) {
    for (const unsigned char lead : leads) {
      std::string text;
      for (const unsigned char second : seconds) {
        const char sequence[] = {static_cast<char>(lead),
                                 static_cast<char>(second), '\x80', '\x80'};
        for (std::size_t length = 1; length <= 4; ++length) {
          text += std::string(offset, 'a') + std::string(sequence, length) +
                  "\tx\n";
        }
      }
      text += "ab\ty\n";
      SCOPED_TRACE(testing::PrintToString(text));
      ASSERT_EQ(Align(text), logtable_test::ModelAlign(text, kTable));
    }
  }
}

// text aligned in writes of size bytes each.
std::string AlignInWritesOf(std::string_view text, std::size_t size,
                            const AlignerSettings& settings) {
  RecordingWriter out;
  ColumnAligner aligner(out, settings);
  for (std::size_t at = 0; at < text.size(); at += size) {
    (void)aligner.Write(text.substr(at, size));
  }
  EXPECT_FALSE(aligner.Flush());
  return out.Joined();
}

// A line whose second cell begins block `block` of 64 bytes, and ends with
// sequence at that block's end, in a cell of its own or not; `after` goes
// on from there; a line below it follows.
std::string CutAtABlocksEnd(std::size_t block, std::string_view sequence,
                            bool cell_of_its_own, std::string_view after) {
  const std::size_t fill = 64 - sequence.size() - (cell_of_its_own ? 1 : 0);
  return std::string(64 * block - 1, 'a') + "\t" + std::string(fill, 'a') +
         (cell_of_its_own ? "\t" : "") + std::string(sequence) +
         std::string(after) + "b\tb\tab\tz\n";
}

// A sequence cut off at the end of a block of 64 bytes, in a cell that goes
// on, the block's cell beginning at its first byte: the line below is read
// before the line is written out, so the block after the cut is read out of
// order. Every class of lead byte, cut after one to three bytes, ending the
// second and the third block, in the cell that begins the block or in the
// one after it, in writes of every size, with every option off and with
// escapes on.
TEST(ColumnAlignerTest, MeasuresSequencesCutAtABlocksEnd) {
  const unsigned char leads[] = {0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED,
                                 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4};
  const AlignerSettings settings[] = {
      {.padding = 2}, {.padding = 2, .escapes = true}, kTable};
  std::vector<std::string> texts;
  for (const std::size_t block : {1, 2}) {
    for (const unsigned char lead : leads) {
      // 0x90 follows every lead: C2-DF, E1-EF, F0-F4 all take it second.
      const char full[] = {static_cast<char>(lead), '\x90', '\x80'};
      for (std::size_t cut = 1; cut <= 3; ++cut) {
        for (const bool own : {false, true}) {
          for (const std::string_view after : {"\tz\n"sv, "z\tz\n"sv}) {
            texts.push_back(CutAtABlocksEnd(block, std::string_view(full, cut),
                                            own, after));
          }
        }
      }
    }
  }
  for (const std::string& text : texts) {
    for (const AlignerSettings& s : settings) {
      const std::string model = logtable_test::ModelAlign(text, s);
      for (const std::size_t size : {1, 2, 7, 63, 64, 65, 128, 129}) {
        ASSERT_EQ(AlignInWritesOf(text, size, s), model)
            << testing::PrintToString(text) << " in writes of " << size
            << (s.escapes ? ", escapes on" : "");
      }
    }
  }
}

// Random texts of short cells, tabs and line feeds, checked against the plain
// model: whole, and before Flush() as far as the last line with no tab.
// Each goes in as one to three writes, gathered or not.
TEST(ColumnAlignerTest, AgreesWithThePlainModel) {
  // One text in four is mostly tabs, for shapes of many blocks, one has
  // long cells of every kind of UTF-8 sequence, well-formed or not, cut
  // anywhere by tabs, and one has long lines.
  const std::vector<std::string_view> tokens[] = {
      {"a", "bb", "\t", "\t", "\t", "\n", "\n", "\xC3\xA9", "\xFF", "ccc"},
      {"a", "bb", "\t", "\t", "\t", "\t", "\t", "\t", "\n", "\n"},
      {"a", "\t", "\n", "bbbbbbb", "\xC3\xA9", "\xDF\xBF", "\xC2", "\x80",
       "\xC1\xBF", "\xE2\x9C\x93", "\xE2\x9C", "\xED\xA0\x80",
       "\xF0\x9F\x98\x80"},
      // Lines and cells of tens and hundreds of bytes, across the 64-byte
      // blocks the text is read in, sequences cut at their edges.
      {"\t", "\t", "\n", "abcdefghijklmnopqrstuvwxyz0123456789",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xE2\x9C\x93\xE2\x9C\x93\xE2\x9C\x93", "\x80", "\xC3", "x"},
      // For the options: wide, combining and zero-width characters, an
      // emoji's selector, controls, and escape sequences whole and in parts.
      {"\t",     "\t",       "\n",      "a",
       "\u4E2D", "\u0301",   "\u2764",  "\uFE0F",
       "\u200B", "\x01",     "\x1F",    "\x7F",
       "\xFF",   "\x1B[31m", "\x1B[0m", "\x1B]8;;x\x1B\\",
       "\x1B",   "[",        "]",       "m",
       "\a",     "\\"},
  };
  constexpr CellWidth kTerminal = CellWidth::kTerminal;
  const AlignerSettings settings[] = {
      kTable,
      {.min_width = 4, .padding = 1, .pad_char = '.', .bars = false},
      {.min_width = 0, .padding = 0, .pad_char = ' ', .bars = true},
      {.padding = 2, .width = kTerminal},
      {.padding = 1, .bars = true, .escapes = true},
      {.padding = 2, .right_columns = 5, .width = kTerminal, .escapes = true},
      {.min_width = 3, .padding = 1, .tab_width = 4, .pad_char = '\t'},
      {.padding = 1,
       .tab_width = 8,
       .pad_char = '\t',
       .bars = true,
       .right_all = true,
       .drop_empty = true},
      {.padding = 0, .bars = true, .width = kTerminal, .drop_empty = true},
      {.padding = 2,
       .right_columns = 0b1010,
       .bars = true,
       .right_trailing = true},
      {.padding = 1,
       .width = kTerminal,
       .escapes = true,
       .right_all = true,
       .drop_empty = true,
       .right_trailing = true},
  };
  std::mt19937 rng(20261222);
  for (int round = 0; round < 6000; ++round) {
    std::string text;
    const std::vector<std::string_view>& from =
        tokens[round / 3 % std::size(tokens)];
    for (std::uint32_t n = rng() % 60; n > 0; --n) {
      text += from[rng() % from.size()];
    }
    const AlignerSettings& s = settings[round % std::size(settings)];
    SCOPED_TRACE(testing::Message() << "round " << round << ", text \""
                                    << testing::PrintToString(text) << "\"");

    const std::size_t cut1 = rng() % (text.size() + 1);
    const std::size_t cut2 = cut1 + rng() % (text.size() - cut1 + 1);
    const std::string_view all = text;
    const std::string_view pieces[] = {
        all.substr(0, cut1), all.substr(cut1, cut2 - cut1), all.substr(cut2)};
    RecordingWriter recorded;
    // One round in three goes through a buffer of a few dozen bytes, whose
    // room the aligner stores short cells into itself, and which fills up
    // inside lines.
    std::optional<io::BufferedWriter> buffered;
    if (round % 3 == 1) buffered.emplace(recorded, 33 + rng() % 64);
    io::Writer& out = buffered ? static_cast<io::Writer&>(*buffered) : recorded;
    ColumnAligner aligner(out, s);
    if (round % 2 == 0) {
      EXPECT_EQ(aligner.WriteGathered(pieces).written, text.size());
    } else {
      for (std::string_view p : pieces) (void)aligner.Write(p);
    }

    std::size_t written_out = 0;  // up to the last line without a tab
    for (std::size_t start = 0, lf;
         (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
      if (text.substr(start, lf - start).find('\t') == std::string::npos) {
        written_out = lf + 1;
      }
    }
    if (buffered) {
      EXPECT_FALSE(buffered->Flush());
    }
    EXPECT_EQ(recorded.Joined(),
              logtable_test::ModelAlign(text.substr(0, written_out), s));
    EXPECT_FALSE(aligner.Flush());
    if (buffered) {
      EXPECT_FALSE(buffered->Flush());
    }
    EXPECT_EQ(recorded.Joined(), logtable_test::ModelAlign(text, s));
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace logtable::text
