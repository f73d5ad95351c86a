// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/io/buffered_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_writer.hpp"

namespace logtable::io {
namespace {

using logtable_test::Fault;
using logtable_test::kFaultError;
using logtable_test::RecordingWriter;

std::vector<std::size_t> Sizes(const RecordingWriter& w) {
  std::vector<std::size_t> sizes;
  for (const std::string& s : w.writes) sizes.push_back(s.size());
  return sizes;
}

// Small writes reach the writer below in writes as large as the buffer.
TEST(BufferedWriterTest, GathersSmallWrites) {
  RecordingWriter out;
  BufferedWriter buffered(out, 64);
  std::string all;
  for (int i = 0; i < 100; ++i) {
    const std::string piece(i % 7 + 1, static_cast<char>('a' + i % 26));
    all += piece;
    const WriteResult r = buffered.Write(piece);
    EXPECT_EQ(r.written, piece.size());
    EXPECT_FALSE(r.error);
  }
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.Joined(), all);
  // Each write but the last passed on a buffer too full for the next piece
  // of at most 7 bytes.
  const std::vector<std::size_t> sizes = Sizes(out);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_LE(sizes[i], 64U);
    if (i + 1 < sizes.size()) {
      EXPECT_GT(sizes[i], 57U);
    }
  }
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.Joined(), all) << "a second flush wrote";
}

// A write that does not fit fills the room left and passes the full
// buffer on; what is left of it then, if at least the capacity, goes
// straight through, uncopied, and is otherwise buffered.
TEST(BufferedWriterTest, FillsTheRoomThenLargeWritesGoStraightThrough) {
  RecordingWriter out;
  BufferedWriter buffered(out, 64);
  const std::string large(200, 'x');
  EXPECT_EQ(buffered.Write(large).written, large.size());
  EXPECT_EQ(buffered.Write("ab").written, 2U);
  EXPECT_EQ(buffered.Write(large).written, large.size());
  EXPECT_EQ(buffered.Write(std::string(70, 'y')).written, 70U);
  EXPECT_FALSE(buffered.Flush());
  ASSERT_EQ(out.writes,
            (std::vector<std::string>{large, "ab" + large.substr(0, 62),
                                      large.substr(62), std::string(70, 'y')}));
  EXPECT_EQ(out.sources[0], large.data());
  EXPECT_EQ(out.sources[2], large.data() + 62);
}

// Each failure comes back once, from the call that met it, and the bytes
// it could not take are dropped; later writes start afresh.
TEST(BufferedWriterTest, EachFailureIsReportedOnce) {
  {
    RecordingWriter out(Fault::kFail, 0);
    BufferedWriter buffered(out, 8);
    EXPECT_FALSE(buffered.Write("1234").error);
    EXPECT_EQ(buffered.Flush(), kFaultError);
    EXPECT_FALSE(buffered.Flush()) << "reported twice";
    EXPECT_FALSE(buffered.Write("5").error);
    EXPECT_FALSE(buffered.Flush());
    EXPECT_EQ(out.Joined(), "5");
  }
  {
    RecordingWriter out(Fault::kFail, 0);
    BufferedWriter buffered(out, 8);
    EXPECT_FALSE(buffered.Write("1234567").error);
    const WriteResult r = buffered.Write("89");
    EXPECT_EQ(r.error, kFaultError);
    EXPECT_EQ(r.written, 0U);
    EXPECT_FALSE(buffered.Flush()) << "reported twice";
    EXPECT_EQ(out.Joined(), "");
  }
  {
    RecordingWriter out(Fault::kShort, 0);
    BufferedWriter buffered(out, 8);
    EXPECT_FALSE(buffered.Write("1234").error);
    EXPECT_EQ(buffered.Flush(), ShortWrite());
    EXPECT_EQ(out.Joined(), "12");
  }
  {
    RecordingWriter out(Fault::kFail, 1);
    BufferedWriter buffered(out, 8);
    EXPECT_FALSE(buffered.Write("abc").error);
    EXPECT_FALSE(buffered.Write(std::string(8, 'x')).error);  // 5 go on
    EXPECT_EQ(buffered.Flush(), kFaultError);
    EXPECT_FALSE(buffered.Flush());
    EXPECT_EQ(out.Joined(), "abcxxxxx");
  }
  {
    // The buffer passed on falls short: of the write that filled it, the
    // bytes the writer below took.
    RecordingWriter out(Fault::kShort, 0);
    BufferedWriter buffered(out, 8);
    EXPECT_FALSE(buffered.Write("ab").error);
    const WriteResult r = buffered.Write(std::string(20, 'x'));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.written, 2U);
    EXPECT_EQ(out.Joined(), "abxx");
  }
}

// Pieces of every size, from none to more than a short copy takes, at
// every place in the buffer, come out whole and in order.
TEST(BufferedWriterTest, CopiesPiecesOfEverySize) {
  RecordingWriter out;
  BufferedWriter buffered(out, 64);
  std::string all;
  for (std::size_t n = 0; n <= 40; ++n) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::string piece;
      for (std::size_t i = 0; i < n; ++i) {
        piece += static_cast<char>('A' + (n * 7 + i * 3 + k) % 26);
      }
      all += piece;
      EXPECT_EQ(buffered.Write(piece).written, n);
    }
  }
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.Joined(), all);
}

// Bytes that fill the buffer exactly are held, and go on as one write.
TEST(BufferedWriterTest, ExactlyFullGoesOnAsOneWrite) {
  RecordingWriter out(Fault::kFail, 1);  // a second write below fails
  BufferedWriter buffered(out, 8);
  EXPECT_FALSE(buffered.Write("1234").error);
  EXPECT_FALSE(buffered.Write("5678").error);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.writes, std::vector<std::string>{"12345678"});
}

// A caller that stores its own bytes gets the room left while there is as
// much as it asks, and what it commits is buffered as a write's copy is;
// what it stored past that is not. Without a buffer there is no room.
TEST(BufferedWriterTest, RoomForStoresCommittedBytes) {
  RecordingWriter out;
  EXPECT_EQ(out.RoomFor(1), nullptr);
  BufferedWriter buffered(out, 8);
  EXPECT_FALSE(buffered.Write("ab").error);
  char* to = buffered.RoomFor(6);
  ASSERT_NE(to, nullptr);
  const std::string_view stored = "cdefgh";
  stored.copy(to, stored.size());
  buffered.Commit(3);
  EXPECT_EQ(buffered.RoomFor(4), nullptr) << "3 bytes of room left";
  ASSERT_NE(buffered.RoomFor(3), nullptr);
  EXPECT_FALSE(buffered.Write("XYZ").error);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.writes, std::vector<std::string>{"abcdeXYZ"});
}

// A write into a buffer filled exactly fills no room, and copies nothing:
// the full buffer goes on as it was, then the write. Its bytes are a view
// into a longer text, whose other bytes must not reach the buffer.
TEST(BufferedWriterTest, WriteIntoAFullBufferCopiesNothing) {
  std::string source(21, 'x');
  source[0] = 'Z';
  for (std::size_t n = 1; n <= 20; ++n) {
    RecordingWriter out;
    BufferedWriter buffered(out, 8);
    EXPECT_EQ(buffered.Write("1234").written, 4U);
    EXPECT_EQ(buffered.Write("5678").written, 4U);
    EXPECT_EQ(buffered.Write(std::string_view(source).substr(1, n)).written, n);
    EXPECT_FALSE(buffered.Flush());
    EXPECT_EQ(out.Joined(), "12345678" + std::string(n, 'x')) << n;
  }
}

// Writes after each Flush() fill the buffer from its start again, many
// times over, and pass it on whole each time it is full.
TEST(BufferedWriterTest, FillsAgainAfterEveryFlush) {
  RecordingWriter out;
  BufferedWriter buffered(out, 16);
  std::string all;
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 10; ++i) {
      const std::string piece = std::to_string(round) + "abcd";
      all += piece;
      EXPECT_EQ(buffered.Write(piece).written, piece.size());
    }
    EXPECT_FALSE(buffered.Flush());
    EXPECT_EQ(out.Joined(), all);
  }
  EXPECT_EQ(out.writes.size(), 20U);
  for (const std::size_t size : Sizes(out)) EXPECT_LE(size, 16U);
}

// Gathered pieces that fill the room left exactly are held; one byte more
// fills the buffer and passes it on. A failure below comes back with the
// pieces before counted, as from Write() of each.
TEST(BufferedWriterTest, GatheredPiecesAtTheEdgeOfTheRoom) {
  struct Case {
    std::size_t size;  // of the pieces, after 3 bytes held of 16
    std::vector<std::size_t> writes;
  };
  for (const Case& c : {Case{12, {15}}, Case{13, {16}}, Case{14, {16, 1}}}) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes");
    const std::string text(c.size, 'p');
    const std::string_view pieces[] = {std::string_view(text).substr(0, 5),
                                       std::string_view(text).substr(5)};
    RecordingWriter out;
    BufferedWriter buffered(out, 16);
    EXPECT_FALSE(buffered.Write("abc").error);
    const WriteResult r = buffered.WriteGathered(pieces);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.written, c.size);
    EXPECT_FALSE(buffered.Flush());
    EXPECT_EQ(Sizes(out), c.writes);
    EXPECT_EQ(out.Joined(), "abc" + text);
  }
  const std::string_view pieces[] = {"12345", "67890"};
  RecordingWriter failing(Fault::kFail, 0);
  BufferedWriter buffered(failing, 8);
  const WriteResult r = buffered.WriteGathered(pieces);
  EXPECT_EQ(r.error, kFaultError);
  EXPECT_EQ(r.written, 5U);
  EXPECT_EQ(WriteExactly(buffered, pieces), std::error_code())
      << "the failure was reported twice";
  RecordingWriter short_below(Fault::kShort, 0);
  BufferedWriter cut(short_below, 8);
  const WriteResult s = cut.WriteGathered(pieces);
  EXPECT_FALSE(s.error);
  EXPECT_EQ(s.written, 5U);
  EXPECT_EQ(short_below.Joined(), "1234");
}

// A sink that writes into the buffered writer feeding it, while it passes
// bytes on: refused, and the bytes handed over stay as they were.
TEST(BufferedWriterTest, WriteWhileWritingOutIsRefused) {
  class WritingBack final : public Writer {
   public:
    BufferedWriter* buffered = nullptr;
    std::string got;
    std::vector<std::error_code> answers;

   private:
    WriteResult DoWrite(std::string_view bytes) override {
      got += bytes;
      if (buffered == nullptr) return {bytes.size(), {}};
      const std::string_view pieces[] = {"!", "!"};
      const WriteResult w = buffered->Write("!!");
      answers.push_back(w.written == 0 ? w.error : std::error_code());
      const WriteResult g = buffered->WriteGathered(pieces);
      answers.push_back(g.written == 0 ? g.error : std::error_code());
      answers.push_back(buffered->Write("").error);
      answers.push_back(buffered->Flush());
      return {bytes.size(), {}};
    }
  };
  WritingBack out;
  BufferedWriter buffered(out, 8);
  out.buffered = &buffered;
  EXPECT_FALSE(buffered.Write("abcdef").error);
  EXPECT_FALSE(buffered.Flush());  // what is held
  EXPECT_FALSE(buffered.Write("ghi").error);
  EXPECT_FALSE(buffered.Write("straight through").error);  // held, then it
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.got, "abcdefghistraight through");
  ASSERT_EQ(out.answers.size(), 12U);
  for (const std::error_code& e : out.answers) {
    EXPECT_EQ(e, std::errc::operation_in_progress) << e.message();
  }
  EXPECT_FALSE(buffered.Write("after").error);
  out.buffered = nullptr;
}

// A write of nothing reaches a writer without a buffer, once, gathered or
// not; a buffered writer takes it and passes nothing on for it.
TEST(BufferedWriterTest, WritesOfNothingReachTheWriter) {
  RecordingWriter out;
  const std::string_view none[] = {{}, ""};
  EXPECT_FALSE(out.Write("").error);
  EXPECT_FALSE(out.WriteGathered(none).error);
  EXPECT_EQ(out.writes, (std::vector<std::string>{"", ""}));
  out.writes.clear();
  BufferedWriter buffered(out, 8);
  EXPECT_FALSE(buffered.Write("ab").error);
  EXPECT_FALSE(buffered.Write("").error);
  EXPECT_FALSE(buffered.WriteGathered(none).error);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_FALSE(buffered.Flush());
  EXPECT_EQ(out.writes, std::vector<std::string>{"ab"});
}

// The Writer's own WriteGathered() into a writer without a buffer: a write
// for each piece with bytes, up to the first that fails or falls short.
TEST(BufferedWriterTest, GatheredPiecesStopAtTheFirstFault) {
  const std::string_view pieces[] = {"abcd", "", "efgh", "ij"};
  RecordingWriter whole;
  EXPECT_EQ(whole.WriteGathered(pieces).written, 10U);
  EXPECT_EQ(whole.writes, (std::vector<std::string>{"abcd", "efgh", "ij"}));
  RecordingWriter short_one(Fault::kShort, 1);
  const WriteResult s = short_one.WriteGathered(pieces);
  EXPECT_FALSE(s.error);
  EXPECT_EQ(s.written, 6U);
  EXPECT_EQ(short_one.writes, (std::vector<std::string>{"abcd", "ef"}));
  RecordingWriter failing(Fault::kFail, 1);
  const WriteResult f = failing.WriteGathered(pieces);
  EXPECT_EQ(f.error, kFaultError);
  EXPECT_EQ(f.written, 4U);
  EXPECT_EQ(failing.writes, std::vector<std::string>{"abcd"});
}

// Destroyed, it passes on what it holds, as stdio and iostreams do; a
// failure then is lost, and nothing is passed on twice.
TEST(BufferedWriterTest, DestroyedPassesOnWhatItHolds) {
  RecordingWriter out;
  {
    BufferedWriter buffered(out, 8);
    EXPECT_FALSE(buffered.Write("abc").error);
  }
  EXPECT_EQ(out.writes, std::vector<std::string>{"abc"});
  RecordingWriter failing(Fault::kFail, 0);
  {
    BufferedWriter buffered(failing, 8);
    EXPECT_FALSE(buffered.Write("abc").error);
  }
  EXPECT_TRUE(failing.writes.empty());
  RecordingWriter flushed;
  {
    BufferedWriter buffered(flushed, 8);
    EXPECT_FALSE(buffered.Write("abc").error);
    EXPECT_FALSE(buffered.Flush());
  }
  EXPECT_EQ(flushed.writes, std::vector<std::string>{"abc"});
}

TEST(BufferedWriterTest, ZeroCapacityBuffersNothing) {
  RecordingWriter out;
  BufferedWriter buffered(out, 0);
  EXPECT_EQ(buffered.Write("ab").written, 2U);
  EXPECT_EQ(out.writes, std::vector<std::string>{"ab"});
  EXPECT_FALSE(buffered.Flush());
}

}  // namespace
}  // namespace logtable::io
