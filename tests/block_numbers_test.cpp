// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's block widths against a plain array: widths kept in one
// byte each, so that widths too wide for it, which the aligner's 4 bytes
// meet only past 4 GiB, come often, across the room inside and the pieces.

#include "utils/text/block_numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace logtable::text {
namespace {

// The groups held come down from the lines above, one for each line that
// opened blocks that still go on: never more than the columns, however
// many lines have gone by, so that a table of repeating shapes numbers its
// blocks in linear time and no more memory than the room inside.
TEST(BlockNumbersTest, KeepsNoMoreGroupsThanColumns) {
  const std::vector<std::size_t> shapes[] = {
      {1, 2, 2}, {3, 1, 3}, {2, 2, 1, 3, 3}};
  for (const std::vector<std::size_t>& tabs : shapes) {
    BlockNumbers numbers;
    const std::size_t inside = numbers.capacity();
    const std::size_t lines = 40'000;
    const auto tabs_of = [&](std::size_t line) {
      return tabs[line % tabs.size()];
    };
    for (std::size_t line = 0; line < lines; ++line) {
      const std::size_t above = line == 0 ? 0 : tabs_of(line - 1);
      const std::size_t below = line + 1 == lines ? 0 : tabs_of(line + 1);
      ASSERT_TRUE(numbers.EndLine(above, tabs_of(line), below));
    }
    EXPECT_EQ(numbers.capacity(), inside) << "groups piled up";
  }
}

TEST(BlockWidthsTest, KeepsEveryWidthAsAPlainArrayDoes) {
  BasicBlockWidths<std::uint8_t> widths;
  std::mt19937 rng(7);
  for (int round = 0; round < 2; ++round) {  // and again after Clear()
    std::vector<std::size_t> model;
    // Past the 4,096 inside and the first piece of 65,536.
    for (std::size_t i = 0; i < 70000; ++i) {
      // Mostly narrow, a few at the edge and past it.
      const std::size_t width = rng() % 8 == 0 ? 250 + rng() % 10 : rng() % 4;
      ASSERT_TRUE(widths.PushBack(width));
      model.push_back(width);
      if (i % 3 == 0) {
        // Widen a block already pushed, at random, wide or not.
        const std::size_t n = rng() % model.size();
        const std::size_t wider = rng() % 2 == 0 ? 240 + rng() % 40 : 1;
        ASSERT_TRUE(widths.Widen(n, wider));
        model[n] = std::max(model[n], wider);
      }
    }
    ASSERT_EQ(widths.size(), model.size());
    for (std::size_t n = 0; n < model.size(); ++n) {
      ASSERT_EQ(widths[n], model[n]) << "block " << n << ", round " << round;
    }
    widths.Clear();
    EXPECT_EQ(widths.size(), 0U);
  }
}

}  // namespace
}  // namespace logtable::text
