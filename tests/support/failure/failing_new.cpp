#include "support/failure/failing_new.h"

#include <cstdlib>
#include <new>

namespace tarnovik::testing {
namespace {

std::atomic<long> newsBeforeFailure{-1};

}  // namespace

bool RefusedLarge(std::atomic<long>& granted, std::size_t size) {
  return size >= kLargeAllocation && granted.load() >= 0 && granted.fetch_sub(1) <= 0;
}

void FailLargeNewAfter(long granted) { newsBeforeFailure = granted; }

}  // namespace tarnovik::testing

void* operator new(std::size_t size) {
  if (tarnovik::testing::RefusedLarge(tarnovik::testing::newsBeforeFailure, size)) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// What the new above gave comes from malloc; GCC takes free here for a
// mismatch with the operator new it replaces.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
