/*
 * Checks that containers sharing one InlineArena<128> keep small storage inside it and move
 * elsewhere once it has no room, and that blocks taken from it directly are aligned, distinct and
 * refused with nullptr when too large.
 */
#include "utils/text/inline_arena.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace utils::text {
namespace {

using Arena = InlineArena<128>;
template <typename T>
using Alloc = ArenaAllocator<T, 128>;

TEST(InlineArenaTest, SmallContainersLiveInsideAndLargeOnesOnTheHeap) {
  Arena arena;
  std::vector<std::uint64_t, Alloc<std::uint64_t>> small{
      Alloc<std::uint64_t>(arena)};
  small.reserve(4);
  EXPECT_TRUE(arena.Owns(small.data()));

  std::vector<std::uint64_t, Alloc<std::uint64_t>> large{
      Alloc<std::uint64_t>(arena)};
  for (std::uint64_t i = 0; i < 1000; ++i) large.push_back(i);
  EXPECT_FALSE(arena.Owns(large.data()));
  for (std::uint64_t i = 0; i < 1000; ++i) ASSERT_EQ(large[i], i);

  using Text = std::basic_string<char, std::char_traits<char>, Alloc<char>>;
  Text text{Alloc<char>(arena)};
  text.assign(200, 'x');  // more than the arena has left
  EXPECT_FALSE(arena.Owns(text.data()));
  EXPECT_EQ(text, std::string(200, 'x').c_str());
}

TEST(InlineArenaTest, HandsOutAlignedBlocksUntilItIsFull) {
  Arena arena;
  void* a = arena.Take(1);
  // The one byte taken before would leave b misaligned if blocks were packed end to end, so this
  // shows that Take() rounds up to max_align_t even for tiny requests.
  void* b = arena.Take(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t),
            0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(arena.Take(1000), nullptr);
  EXPECT_TRUE(arena.Owns(b));
}

}  // namespace
}  // namespace utils::text
