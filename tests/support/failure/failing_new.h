#pragma once
// Large allocations that fail on demand, as the system's allocator does when
// memory runs out: the test programs linked with tarnovik_test_failing_new
// have their operator new replaced by one that refuses a large allocation
// (kLargeAllocation bytes or more) once a countdown has run out.

#include <atomic>
#include <cstddef>

namespace tarnovik::testing {

inline constexpr std::size_t kLargeAllocation = 4096;

// Whether a large allocation of `size` is refused, once `granted` more have
// been made: a countdown, negative while none is refused. Only the one
// allocation where it runs out is refused; those after it are made again.
bool RefusedLarge(std::atomic<long>& granted, std::size_t size);

// The next `granted` large allocations by new are made and the one after
// throws std::bad_alloc; negative: none fails.
void FailLargeNewAfter(long granted);

}  // namespace tarnovik::testing
