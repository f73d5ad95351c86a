// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Large pages on Linux: the room that a large held text is copied to asks
// for them (madvise's MADV_HUGEPAGE), which /proc/self/smaps shows as the
// "hg" flag of its mapping.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/recording_writer.hpp"
#include "utils/config.hpp"
#include "utils/text/column_aligner.hpp"

namespace {

using logtable::text::ColumnAligner;
using logtable_test::DiscardingWriter;

// The mappings of this process that ask for large pages.
int LargePageMappings() {
  std::ifstream smaps("/proc/self/smaps");
  int n = 0;
  for (std::string line; std::getline(smaps, line);) {
    if (line.rfind("VmFlags:", 0) != 0) continue;
    std::istringstream flags(line.substr(8));
    for (std::string flag; flags >> flag;) n += flag == "hg" ? 1 : 0;
  }
  return n;
}

// A table of one block, all of it held until the flush.
std::string Table(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "key\tvalue of it\n";
  return text;
}

TEST(LargePagesTest, LargeHeldTextAsksForThem) {
  if (LOGTABLE_FAST_PATHS < 5) GTEST_SKIP() << "below level 5";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "the kernel has no transparent huge pages";
  }
  const std::string text = Table(16 << 20);
  const int before = LargePageMappings();
  DiscardingWriter out;
  ColumnAligner aligner(out, {.padding = 1});
  ASSERT_EQ(aligner.Write(text).written, text.size());
  EXPECT_GT(LargePageMappings(), before);
  EXPECT_FALSE(aligner.Flush());
}

}  // namespace
