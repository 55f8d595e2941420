// Each thread's cache of blocks for GMP's integers: what a block holds
// survives a resize across its size class, a block given back is the next
// one of its class on that thread, and the cache keeps no more than its
// bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "pi/engines/support/integers/block_cache.h"

namespace tarnovik::engine {
namespace {

void Fill(void* p, std::size_t size, std::uint8_t seed) {
  auto* bytes = static_cast<std::uint8_t*>(p);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
}

bool Holds(const void* p, std::size_t size, std::uint8_t seed) {
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] != static_cast<std::uint8_t>(seed + i * 7)) return false;
  return true;
}

TEST(BlockCacheTest, ResizingKeepsTheBytesWithinAndAcrossClasses) {
  struct Step {
    std::size_t from, to;
  };
  // Within a class, up and down across classes, to and from beyond the
  // largest class (2 MiB), and to nothing at all (a zero size is a block).
  const Step steps[] = {{1, 8},     {8, 64},          {64, 65},          {65, 4096},        {4096, 100},
                        {100, 1 << 20}, {1 << 20, 3 << 20}, {3 << 20, 5 << 20}, {5 << 20, 100}, {0, 16}};
  for (const Step& step : steps) {
    void* p = CachedAllocate(step.from);
    ASSERT_NE(p, nullptr);
    Fill(p, step.from, 3);
    void* q = CachedReallocate(p, step.from, step.to);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(q, std::min(step.from, step.to), 3)) << step.from << " to " << step.to;
    Fill(q, step.to, 5);  // all of the new size can be written
    CachedRelease(q, step.to);
  }
}

TEST(BlockCacheTest, AGivenBackBlockIsItsClassesNextOnTheSameThread) {
  void* a = CachedAllocate(3000);
  CachedRelease(a, 3000);
  EXPECT_EQ(CachedAllocate(2500), a);  // the same class of 4 KiB
  void* b = CachedAllocate(2500);
  EXPECT_NE(b, a);
  CachedRelease(a, 2500);
  CachedRelease(b, 2500);
  // Another thread does not get this thread's blocks.
  void* there = nullptr;
  std::thread([&] {
    there = CachedAllocate(3000);
    CachedRelease(there, 3000);
    ReleaseThreadBlocks();
  }).join();
  EXPECT_NE(there, a);
  EXPECT_NE(there, b);
  void* again = CachedAllocate(3000);
  EXPECT_EQ(again, b);
  CachedRelease(again, 3000);
}

TEST(BlockCacheTest, KeepsNoMoreThanItsBound) {
  // Blocks of 1 MiB given back in order, on a thread whose cache starts
  // empty: the cache takes them up to its bound and gives the others to the
  // allocator, so the next ones taken are those it kept, the last kept first.
  std::thread([] {
    const std::size_t kept = kCachedBytes / (1 << 20);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kept + 4; ++i) blocks.push_back(CachedAllocate(1 << 20));
    for (void* p : blocks) CachedRelease(p, 1 << 20);
    std::vector<void*> taken;
    for (std::size_t i = 0; i < kept; ++i) taken.push_back(CachedAllocate(1 << 20));
    for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(taken[i], blocks[kept - 1 - i]) << i;
    for (void* p : taken) CachedRelease(p, 1 << 20);
    ReleaseThreadBlocks();
  }).join();
}

TEST(BlockCacheTest, AThreadsReleaseEmptiesItsCacheAndItsCount) {
  // Filled to its bound, then released: the cache holds nothing of its
  // class any more, and takes as much again as it did at first.
  std::thread([] {
    const std::size_t kept = kCachedBytes / (1 << 20);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kept; ++i) blocks.push_back(CachedAllocate(1 << 20));
    for (void* p : blocks) CachedRelease(p, 1 << 20);
    ReleaseThreadBlocks();
    std::vector<void*> fresh;
    for (std::size_t i = 0; i < kept; ++i) fresh.push_back(CachedAllocate(1 << 20));
    for (void* p : fresh) CachedRelease(p, 1 << 20);
    for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(CachedAllocate(1 << 20), fresh[kept - 1 - i]) << i;
    for (void* p : fresh) CachedRelease(p, 1 << 20);
    ReleaseThreadBlocks();
  }).join();
}

}  // namespace
}  // namespace tarnovik::engine
