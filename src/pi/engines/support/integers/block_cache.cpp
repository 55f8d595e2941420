#include "pi/engines/support/integers/block_cache.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace tarnovik::engine {
namespace {

// Classes of powers of two from 64 bytes; larger blocks than the last class
// go to the allocator as they come.
constexpr std::size_t kSmallestClassBits = 6;
constexpr std::size_t kClasses = 16;  // up to 2 MiB
constexpr std::size_t kLargestClass = std::size_t{1} << (kSmallestClassBits + kClasses - 1);

std::size_t ClassOf(std::size_t size) {
  const std::size_t bits = std::bit_width(size > 1 ? size - 1 : std::size_t{1});
  return bits <= kSmallestClassBits ? 0 : bits - kSmallestClassBits;
}

std::size_t ClassBytes(std::size_t c) { return std::size_t{1} << (c + kSmallestClassBits); }

// A free block holds the link to the next one of its list.
struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so that no destructor runs at the thread's end
// (ReleaseThreadBlocks in block_cache.h).
struct Cache {
  std::array<FreeBlock*, kClasses> lists{};
  std::size_t bytes = 0;
};

static_assert(std::is_trivially_destructible_v<Cache>);

thread_local Cache cache;

}  // namespace

void* CachedAllocate(std::size_t size) {
  if (size > kLargestClass) return std::malloc(size);
  const std::size_t c = ClassOf(size);
  if (FreeBlock* block = cache.lists[c]) {
    cache.lists[c] = block->next;
    cache.bytes -= ClassBytes(c);
    return block;
  }
  return std::malloc(ClassBytes(c));
}

void CachedRelease(void* p, std::size_t size) {
  if (!p) return;
  if (size > kLargestClass || cache.bytes + ClassBytes(ClassOf(size)) > kCachedBytes) {
    std::free(p);
    return;
  }
  const std::size_t c = ClassOf(size);
  auto* block = static_cast<FreeBlock*>(p);
  block->next = cache.lists[c];
  cache.lists[c] = block;
  cache.bytes += ClassBytes(c);
}

void ReleaseThreadBlocks() {
  for (FreeBlock*& list : cache.lists)
    while (list) {
      FreeBlock* block = list;
      list = block->next;
      std::free(block);
    }
  cache.bytes = 0;
}

void* CachedReallocate(void* p, std::size_t size, std::size_t newSize) {
  if (size > kLargestClass && newSize > kLargestClass) return std::realloc(p, newSize);
  if (size <= kLargestClass && newSize <= kLargestClass && ClassOf(size) == ClassOf(newSize)) return p;
  void* q = CachedAllocate(newSize);
  if (!q) return nullptr;
  std::memcpy(q, p, size < newSize ? size : newSize);
  CachedRelease(p, size);
  return q;
}

}  // namespace tarnovik::engine
