#include "pi/definition/sizing.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "failure/report.h"

namespace tarnovik {
namespace {

// 0.477 as a single-precision number, 2000683 / 2^22, held exactly as a double.
constexpr double kSizingFactor = 0.4769999980926513671875;
static_assert(kSizingFactor == 2000683.0 / 4194304.0);

}  // namespace

SizingResult ComputeSizes(std::int32_t Digits) {
  // The quotient is never halfway between two integers, so the rounding mode
  // of nearbyint makes no difference.
  const double q = std::nearbyint(Digits / kSizingFactor);
  if (q < std::numeric_limits<std::int32_t>::min() || q > std::numeric_limits<std::int32_t>::max())
    return {{}, FailureSite::SizingOverflow};

  const std::int32_t top = Digits / 4 + 4;
  if (top < 2 || top > kMaxLimbs - 1) return {{}, FailureSite::SizingIndexRange};

  std::int32_t terms = static_cast<std::int32_t>(q) / 3 + 1;
  if (terms % 2 > 0) ++terms;
  return {Sizes{static_cast<std::int16_t>(top), terms}, std::nullopt};
}

PiState SizeAndAllocate(std::int32_t Digits) {
  const SizingResult result = ComputeSizes(Digits);
  if (result.failure) ReportFailure(*result.failure);
  PiState state;
  state.TopLimb = result.sizes.TopLimb;
  state.Terms = result.sizes.Terms;
  // Memory that cannot be had is reported at the array's site, whether new
  // reports it (a run's scope) or throws.
  try {
    const ScopedMemorySite site(FailureSite::AllocateSum);
    state.Sum = LimbArray(state.TopLimb);
  } catch (const std::bad_alloc&) {
    ReportFailure(FailureSite::AllocateSum);
  }
  try {
    const ScopedMemorySite site(FailureSite::AllocateTerm);
    state.Term = LimbArray(state.TopLimb);
  } catch (const std::bad_alloc&) {
    ReportFailure(FailureSite::AllocateTerm);
  }
  return state;
}

}  // namespace tarnovik
