// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Memory while printing: each allocation that printing makes is made to
// fail in turn, and every time the failure must come back as
// std::errc::not_enough_memory, with what was written a prefix of the
// table, and never as an exception or an abort; and what the aligner holds
// stays within what its header promises.
//
// The library allocates with malloc and realloc, so this file replaces
// them (tests/support/counting_malloc.hpp) with versions that can fail on
// demand and that count the bytes in use. Where that cannot be done
// (another C library, AddressSanitizer's own malloc, valgrind's) the tests
// skip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/support/counting_malloc.hpp"
#include "tests/support/os.hpp"
#include "tests/support/recording_writer.hpp"
#include "utils/io/buffered_writer.hpp"
#include "utils/system/log_model.hpp"
#include "utils/text/column_aligner.hpp"
#include "utils/text/format.hpp"

namespace {

using logtable_test::DiscardingWriter;
using logtable_test::heap::in_use;
using logtable_test::heap::peak;
using logtable_test::heap::ResetPeak;

// Allocations that may still succeed inside a FailingAllocations scope;
// outside one, -1.
long allowed = -1;
bool rest_succeed = false;  // after the one that fails
std::size_t made = 0;       // allocations made inside the scope

bool Refuse() {
  if (allowed == 0) {
    if (rest_succeed) allowed = -2;
    return true;
  }
  if (allowed > 0) --allowed;
  if (allowed != -1) ++made;
  return false;
}

// Lets the first `succeed` allocations through and fails the next one,
// then the others too, or with kRestSucceed, as when memory is short for a
// moment, none of the others; a negative count lets all through. While it
// lives.
class FailingAllocations {
 public:
  enum Then { kRestFail, kRestSucceed };
  explicit FailingAllocations(long succeed, Then then = kRestFail) {
    made = 0;
    allowed = succeed < 0 ? -2 : succeed;
    rest_succeed = then == kRestSucceed;
    logtable_test::heap::refuse = Refuse;
  }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations() {
    logtable_test::heap::refuse = nullptr;
    allowed = -1;
  }
};

// Why the allocations cannot be watched here, or nullptr when they can.
const char* CannotWatch() {
  if (!logtable_test::heap::kWatched) {
    return "malloc cannot be replaced in this build";
  }
  if (logtable_test::UnderValgrind()) return "valgrind replaces malloc";
  return nullptr;
}

}  // namespace

namespace {

// Keeps what it is given in memory it has before the test begins.
class PreparedWriter final : public logtable::io::Writer {
 public:
  explicit PreparedWriter(std::size_t room) { out.reserve(room); }
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    if (bytes.size() > out.capacity() - out.size()) std::abort();
    out.append(bytes);
    return {bytes.size(), {}};
  }
  std::string out;
};

const std::error_code kOutOfMemory =
    std::make_error_code(std::errc::not_enough_memory);

const logtable::text::AlignerSettings kTable{.padding = 3, .bars = true};

// A table of `lines` lines, each with one tab more than the one above it,
// so that each starts a block of its own; its cells are `width` bytes.
std::string Staircase(std::size_t lines, std::size_t width) {
  std::string text;
  for (std::size_t i = 1; i <= lines; ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      text += std::string(width - (i + k) % 3, static_cast<char>('a' + k % 26));
      text += '\t';
    }
    text += "end\n";
  }
  return text;
}

// Lines of 2, 2 and 1 tabs: a block of two lines in column 1 every three
// lines, `blocks` of them.
std::string ManyBlocks(std::size_t blocks) {
  std::string text;
  for (std::size_t i = 0; i < blocks; ++i) text += "a\tb\tc\na\tbb\tc\na\td\n";
  return text;
}

struct Message {
  const char* name;
  std::string text;
  friend void PrintTo(const Message& m, std::ostream* os) { *os << m.name; }
};

class OutOfMemoryTest : public testing::TestWithParam<Message> {
 protected:
  void SetUp() override {
    if (const char* why = CannotWatch()) GTEST_SKIP() << why;
  }
};

// Each allocation in turn fails, and those after it fail too, or all
// succeed: the failure comes back, with what was written a prefix of the
// table, never a table of widths that were not kept.
TEST_P(OutOfMemoryTest, PrintReturnsTheErrorAtEveryAllocation) {
  const auto lm = logtable::system::NewLogModel(GetParam().text);
  PreparedWriter whole(1 << 20);
  std::size_t allocations;
  {
    FailingAllocations none(-1);
    ASSERT_FALSE(logtable::system::WriteTable(lm, whole));
    allocations = made;
  }
  ASSERT_GT(allocations, 0U);
  for (const auto then :
       {FailingAllocations::kRestFail, FailingAllocations::kRestSucceed}) {
    for (std::size_t k = 0; k < allocations; ++k) {
      SCOPED_TRACE(testing::Message()
                   << "allocation " << k << " fails"
                   << (then == FailingAllocations::kRestFail ? ", and the rest"
                                                             : " alone"));
      PreparedWriter out(whole.out.size());
      std::error_code e;
      {
        FailingAllocations fail(static_cast<long>(k), then);
        e = logtable::system::WriteTable(lm, out);
      }
      EXPECT_EQ(e, kOutOfMemory) << e.message();
      EXPECT_EQ(out.out, whole.out.substr(0, out.out.size()));
      if (HasFailure()) return;
    }
  }
}

// The aligner that ran out is empty and takes the next table as a new one;
// once enough allocations succeed, it writes the whole table.
TEST_P(OutOfMemoryTest, AlignerIsEmptyAndUsableAfterwards) {
  const std::string text = "Log Type\tMessage\nINFO\t" + GetParam().text + "\n";
  PreparedWriter whole(1 << 20);
  {
    logtable::text::ColumnAligner aligner(whole, kTable);
    (void)aligner.Write(text);
    ASSERT_FALSE(aligner.Flush());
  }
  for (long k = 0;; ++k) {
    PreparedWriter out(1 << 20);
    logtable::text::ColumnAligner aligner(out, kTable);
    std::error_code e;
    {
      FailingAllocations fail(k);
      e = aligner.Write(text).error;
      const std::error_code flushed = aligner.Flush();
      if (!e) e = flushed;
    }
    if (!e) {  // k allocations were enough
      EXPECT_EQ(out.out, whole.out) << "with " << k << " allocations";
      break;
    }
    SCOPED_TRACE(testing::Message() << "allocation " << k << " failed");
    EXPECT_EQ(e, kOutOfMemory);
    EXPECT_FALSE(aligner.Flush()) << "the failure was reported twice";
    out.out.clear();
    (void)aligner.Write("a\tb\nccc\td\n");
    EXPECT_FALSE(aligner.Flush());
    EXPECT_EQ(out.out, "a     |b\nccc   |d\n");
  }
}

// Each message is long enough for the aligner to outgrow the room inside
// it. The third makes the aligner write out its first lines at the empty
// line, so a later failure leaves those written; in the fourth, lines with
// a tab are held between lines that go straight out; the sixth has more
// blocks than the widths inside the aligner hold, and the seventh more
// padding than its room for padding.
INSTANTIATE_TEST_SUITE_P(
    Messages, OutOfMemoryTest,
    testing::Values(
        Message{"Plain", std::string(300, 'p')},
        Message{"TwoLinesOfTabs",
                std::string(1000, '\t') + "\n" + std::string(1000, '\t')},
        Message{"SecondTable", "x\n\na\tb\nc\td" + std::string(300, 'd')},
        Message{"HeldBetweenPlainLines",
                "x\n" + std::string(300, 'a') + "\tb\nplain\nend"},
        Message{"Staircase", Staircase(12, 30)},
        Message{"ManyBlocks", ManyBlocks(2'000)},
        Message{"LongPadding", "a\t\n" + std::string(5000, 'b') + "\tc"}),
    [](const testing::TestParamInfo<Message>& info) {
      return info.param.name;
    });

class MemoryTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = CannotWatch()) GTEST_SKIP() << why;
  }
};

// Held text that a later write fails to make room for is dropped with it:
// the wide cell before the failure leaves no width behind.
TEST_F(MemoryTest, FailedWriteEmptiesTheAligner) {
  PreparedWriter out(1 << 10);
  logtable::text::ColumnAligner aligner(out, kTable);
  (void)aligner.Write("wide header\tx\n");
  const std::string more = "plain\n" + std::string(4096, 'y') + "\tz\n";
  logtable::io::WriteResult r;
  {
    FailingAllocations fail(0);
    r = aligner.Write(more);
  }
  EXPECT_EQ(r.error, kOutOfMemory);
  EXPECT_EQ(r.written, 6U) << "counted the lines it could not hold";
  EXPECT_EQ(aligner.Flush(), kOutOfMemory);
  out.out.clear();
  (void)aligner.Write("c\td\n");
  EXPECT_FALSE(aligner.Flush());
  EXPECT_EQ(out.out, "c   |d\n");
}

// Gathered writes into a buffered writer are copied piece by piece: 1,000
// of 5 + 80 + 1 bytes into 64 bytes of buffer take one allocation, the
// buffer's, and none can fail for want of a join.
TEST_F(MemoryTest, GatheredWritesIntoABufferTakeNoHeap) {
  DiscardingWriter out;
  logtable::io::BufferedWriter buffered(out, 64);
  const std::string middle(80, 'm');
  const std::string_view pieces[] = {"INFO\t", middle, "\n"};
  FailingAllocations only_the_buffer(1);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_FALSE(logtable::io::WriteExactly(buffered, pieces)) << "write " << i;
  }
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(made, 1U);
}

// The program's own table fits in the room inside the aligner: printing it
// takes nothing from the heap, so it cannot run out of memory.
TEST_F(MemoryTest, ShortTableNeedsNoHeap) {
  const auto lm = logtable::system::NewLogModel("Hello World");
  PreparedWriter out(64);
  FailingAllocations every_one_fails(0);
  EXPECT_FALSE(logtable::system::WriteTable(lm, out));
  EXPECT_EQ(out.out, "Log Type   |Message\nINFO       |Hello World\n");
}

// Many small writes grow the held text geometrically: a few allocations for
// 100,000 writes, not one for each, which would be quadratic wherever
// realloc copies.
TEST_F(MemoryTest, ManySmallWritesGrowTheTextGeometrically) {
  const std::size_t before = in_use;
  DiscardingWriter out;
  logtable::text::ColumnAligner aligner(out, kTable);
  std::size_t allocations = 0;
  {
    FailingAllocations count(-1);
    for (int i = 0; i < 100000; ++i) (void)aligner.Write("cell\tcell\n");
    allocations = made;
  }
  EXPECT_LE(allocations, 20U);
  EXPECT_FALSE(aligner.Flush());
  EXPECT_LE(in_use - before, std::size_t{8} << 10) << "kept what it grew to";
}

// A large write is held in room of its own size, not rounded up to the
// next doubling: into an empty aligner, after text it holds, and into
// room an earlier table left. A small one doubles the room.
TEST_F(MemoryTest, LargeWriteIsHeldInRoomOfItsOwnSize) {
  const auto line = [](std::size_t size) {
    return std::string(size - 4, 'x') + "\ty\n";
  };
  struct Case {
    std::size_t before;  // bytes held before it
    std::size_t size;
    std::size_t room;
  };
  for (const Case& c :
       {Case{0, 3000, 3000}, Case{1000, 3000, 4000}, Case{1000, 500, 2000}}) {
    SCOPED_TRACE(testing::Message() << c.size << " after " << c.before);
    DiscardingWriter out;
    const std::size_t start = in_use;
    logtable::text::ColumnAligner aligner(out, kTable);
    if (c.before > 0) (void)aligner.Write(line(c.before));
    (void)aligner.Write(line(c.size));
    EXPECT_GE(in_use - start, c.room);
    EXPECT_LE(in_use - start, c.room + 64);
    EXPECT_FALSE(aligner.Flush());
  }
  // An emptied aligner keeps room of 4 KiB at most; more than that is made
  // for the write alone.
  DiscardingWriter out;
  const std::size_t start = in_use;
  logtable::text::ColumnAligner aligner(out, kTable);
  (void)aligner.Write(line(4000));
  EXPECT_FALSE(aligner.Flush());
  (void)aligner.Write(line(5000));
  EXPECT_LE(in_use - start, std::size_t{5000} + 64);
  EXPECT_FALSE(aligner.Flush());
}

// A staircase numbers as many blocks as it has lines: while it is written
// out, the aligner holds the text, a width for each block and where each
// line's blocks begin, and gives all of it back afterwards.
TEST_F(MemoryTest, StaircaseTakesTheTextAndLittleMore) {
  const std::size_t lines = 200;
  const std::string text = Staircase(lines, 6);
  DiscardingWriter out;
  const std::size_t before = in_use;
  logtable::text::ColumnAligner aligner(out, kTable);
  ResetPeak();
  (void)aligner.Write(text);
  ASSERT_FALSE(aligner.Flush());
  EXPECT_LE(peak - before, text.size() + lines * (8 + 16) + (8 << 10));
  EXPECT_LE(in_use - before, std::size_t{8} << 10);
}

// Formatting takes memory of its own that does not grow with the "%" in
// the format.
TEST_F(MemoryTest, FormatOfManyPercentSignsTakesLittleMemory) {
  const std::string format(1 << 20, '%');
  DiscardingWriter out;
  const std::size_t before = in_use;
  ResetPeak();
  EXPECT_FALSE(logtable::text::Fprintf(out, format));
  EXPECT_LE(peak - before, std::size_t{4} << 10);
}

// A message of a line feed and 16 MiB without a tab: the long line goes
// straight out, so printing needs next to no memory.
TEST_F(MemoryTest, LongTablessLineIsNotHeld) {
  std::string message(16 << 20, 'x');
  message[0] = '\n';
  const auto lm = logtable::system::NewLogModel(std::move(message));
  DiscardingWriter out;
  ResetPeak();
  const std::size_t before = in_use;
  ASSERT_FALSE(logtable::system::WriteTable(lm, out));
  EXPECT_LT(peak - before, std::size_t{16} << 10);
}

// What the aligner holds is the text with at most as much again of room,
// and a long-lived aligner gives back what a large table needed once that
// is written out, keeping no more than a few KiB.
TEST_F(MemoryTest, FlushGivesLargeBuffersBack) {
  std::string table;
  while (table.size() < (4 << 20)) table += "cell\tcell\tcell\n";
  std::string wide = std::string(200000, 'w') + "\tx\n";
  DiscardingWriter out;
  const std::size_t before = in_use;
  logtable::text::ColumnAligner aligner(out, {.min_width = 300000});
  for (std::string* text : {&table, &wide}) {
    (void)aligner.Write(*text);
    ASSERT_GT(in_use - before, text->size()) << "held nothing";
    EXPECT_LE(in_use - before, 2 * text->size() + (8 << 10))
        << "room for more than as much again";
    ASSERT_FALSE(aligner.Flush());
    EXPECT_LE(in_use - before, std::size_t{8} << 10);
  }
  // Held text of 6,000 bytes is more than the 4 KiB an emptied aligner
  // keeps of it.
  logtable::text::ColumnAligner small(out, {});
  const std::size_t start = in_use;
  (void)small.Write(std::string(5996, 's') + "\tx\n");
  ASSERT_GT(in_use - start, std::size_t{5000});
  ASSERT_FALSE(small.Flush());
  EXPECT_EQ(in_use, start);
  // Millions of blocks: their widths' pieces go back, and so does the
  // list of the pieces; whether the last piece is full, or one width into
  // a new one (16,384 widths a piece).
  for (const std::size_t count : {std::size_t{5} << 20, std::size_t{163'841}}) {
    std::string tabs(count, '\t');
    tabs += '\n';
    tabs += tabs;
    const std::size_t held = in_use;
    logtable::text::ColumnAligner blocks(out, {});
    (void)blocks.Write(tabs);
    ASSERT_GT(in_use - held, 4 * tabs.size() / 2) << "no width kept";
    ASSERT_FALSE(blocks.Flush());
    EXPECT_LE(in_use - held, std::size_t{8} << 10) << count << " blocks";
  }
}

}  // namespace
