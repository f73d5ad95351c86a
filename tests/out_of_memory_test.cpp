// Running out of memory while printing: each allocation that printing makes
// is made to fail in turn, and every time the failure must come back as
// std::errc::not_enough_memory, with what was written a prefix of the
// table, and never as an exception or an abort.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "utils/system/log_model.hpp"
#include "utils/text/column_aligner.hpp"

namespace {

// Allocations that may still succeed inside a FailingAllocations scope;
// outside one, -1.
long allowed = -1;
std::size_t made = 0;  // allocations made inside the scope

// Lets the first `succeed` allocations through and fails the others, while
// it lives; a negative count lets all through.
class FailingAllocations {
 public:
  explicit FailingAllocations(long succeed) {
    made = 0;
    allowed = succeed < 0 ? -2 : succeed;
  }
  ~FailingAllocations() { allowed = -1; }
};

}  // namespace

void* operator new(std::size_t n) {
  if (allowed == 0) throw std::bad_alloc();
  if (allowed > 0) --allowed;
  if (allowed != -1) ++made;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Keeps what it is given in memory it has before the test begins.
class PreparedWriter final : public logtable::io::Writer {
 public:
  explicit PreparedWriter(std::size_t room) { out.reserve(room); }
  logtable::io::WriteResult Write(std::string_view bytes) override {
    if (bytes.size() > out.capacity() - out.size()) std::abort();
    out.append(bytes);
    return {bytes.size(), {}};
  }
  std::string out;
};

const std::error_code kOutOfMemory =
    std::make_error_code(std::errc::not_enough_memory);

const std::string kTabs(1000, '\t');

struct Message {
  const char* name;
  std::string text;
  friend void PrintTo(const Message& m, std::ostream* os) { *os << m.name; }
};

class OutOfMemoryTest : public testing::TestWithParam<Message> {};

TEST_P(OutOfMemoryTest, PrintReturnsTheErrorAtEveryAllocation) {
  const auto lm = logtable::system::NewLogModel(GetParam().text);
  PreparedWriter whole(1 << 20);
  std::size_t allocations;
  {
    FailingAllocations none(-1);
    ASSERT_FALSE(logtable::system::WriteTable(lm, whole));
    allocations = made;
  }
  ASSERT_GT(allocations, 0u);
  for (std::size_t k = 0; k < allocations; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
    PreparedWriter out(whole.out.size());
    std::error_code e;
    {
      FailingAllocations fail(static_cast<long>(k));
      e = logtable::system::WriteTable(lm, out);
    }
    EXPECT_EQ(e, kOutOfMemory) << e.message();
    EXPECT_EQ(out.out, whole.out.substr(0, out.out.size()));
  }
}

// The aligner that ran out is empty and takes the next table as a new one.
TEST_P(OutOfMemoryTest, AlignerIsEmptyAndUsableAfterwards) {
  const std::string text = "Log Type\tMessage\nINFO\t" + GetParam().text + "\n";
  const logtable::text::AlignerSettings table{.padding = 3, .bars = true};
  for (long k = 0;; ++k) {
    PreparedWriter out(1 << 20);
    logtable::text::ColumnAligner aligner(out, table);
    std::error_code e;
    {
      FailingAllocations fail(k);
      e = aligner.Write(text).error;
      const std::error_code flushed = aligner.Flush();
      if (!e) e = flushed;
    }
    if (!e) break;  // k allocations were enough
    SCOPED_TRACE(testing::Message() << "allocation " << k << " failed");
    EXPECT_EQ(e, kOutOfMemory);
    EXPECT_FALSE(aligner.Flush()) << "the failure was reported twice";
    out.out.clear();
    aligner.Write("a\tb\nccc\td\n");
    EXPECT_FALSE(aligner.Flush());
    EXPECT_EQ(out.out, "a     |b\nccc   |d\n");
  }
}

// The third message makes the aligner write out its first lines at the
// empty line, so a later failure leaves those written.
INSTANTIATE_TEST_SUITE_P(
    Messages, OutOfMemoryTest,
    testing::Values(Message{"Plain", "Hello World"},
                    Message{"TwoLinesOfTabs", kTabs + "\n" + kTabs},
                    Message{"SecondTable", "x\n\na\tb\nc\td"}),
    [](const testing::TestParamInfo<Message>& info) {
      return info.param.name;
    });

}  // namespace
