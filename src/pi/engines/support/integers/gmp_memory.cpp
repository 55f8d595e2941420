/*
 * Gives GMP three allocation hooks, backed by the per-thread block cache or by plain malloc as the
 * build chooses, and turns a null result into a failure report.
 */
#include "pi/engines/support/integers/gmp_memory.h"

#include <gmp.h>

#include <cstdlib>
#include <mutex>

#include "failure/report.h"
#include "pi/engines/support/integers/block_cache.h"

namespace tarnovik::engine {
namespace {

#if defined(TARNOVIK_BLOCK_CACHE)
// Each thread's own blocks first (block_cache.h), where the allocator
// serves all threads behind one lock.
void* Obtain(std::size_t size) { return CachedAllocate(size); }
void* Resize(void* old, std::size_t oldSize, std::size_t size) { return CachedReallocate(old, oldSize, size); }
void Release(void* p, std::size_t size) { CachedRelease(p, size); }
#else
void* Obtain(std::size_t size) { return std::malloc(size); }
void* Resize(void* old, std::size_t, std::size_t size) { return std::realloc(old, size); }
void Release(void* p, std::size_t) { std::free(p); }
#endif

void* Allocate(std::size_t size) {
  void* p = Obtain(size);
  // GMP does not test what its hooks return, so a null must be caught here.
  if (p == nullptr) ReportFailure(FailureSite::BignumMemory);
  return p;
}

void* Reallocate(void* old, std::size_t oldSize, std::size_t size) {
  void* p = Resize(old, oldSize, size);
  if (p == nullptr) ReportFailure(FailureSite::BignumMemory);
  return p;
}

}  // namespace

// Call it before GMP allocates: with the cache, an earlier block would be filed under a size class
// that may be larger than the block.
void InstallBignumMemoryHandler() {
  static std::once_flag once;
  std::call_once(once, [] { mp_set_memory_functions(Allocate, Reallocate, Release); });
}

}  // namespace tarnovik::engine
