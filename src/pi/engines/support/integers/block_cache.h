#pragma once
// Memory for GMP's integers kept by each thread for its own next use: the
// blocks a thread gives back wait in its own lists, by size class, for the
// next allocation of that class on that thread, which then takes no lock.
// For allocators that serve every thread behind one lock (Emscripten's,
// Windows' C runtime's): the engine's threads make and drop temporaries at a
// rate that keeps them waiting for each other there. Each thread keeps at most kCachedBytes.

#include <cstddef>

namespace tarnovik::engine {

inline constexpr std::size_t kCachedBytes = std::size_t{8} << 20;

// A block of at least `size` bytes, or null where none can be had.
void* CachedAllocate(std::size_t size);
// p (from CachedAllocate or CachedReallocate, of `size` bytes as asked)
// grown or shrunk to `newSize`, its bytes kept; null where none can be had
// (p then stays as it was).
void* CachedReallocate(void* p, std::size_t size, std::size_t newSize);
void CachedRelease(void* p, std::size_t size);

// Gives the calling thread's kept blocks back to the allocator. A thread
// that has used the cache calls it before it ends: the cache is a plain
// thread_local with no destructor, since MinGW-w64's emulated thread-local
// storage may free such an object before its destructor has run (the
// destructor then walked freed lists, and under Wine a thread of the pool
// spun at its end for ever).
void ReleaseThreadBlocks();

}  // namespace tarnovik::engine
