#pragma once

#include <cstdint>
#include <optional>

#include "failure/site.h"
#include "pi/definition/state.h"

namespace tarnovik {

struct Sizes {
  std::int16_t TopLimb = 0;
  std::int32_t Terms = 0;
};

// TopLimb and Terms for a digit count, or the failure that refuses the count:
// SizingOverflow when the term count does not fit 32 bits, SizingIndexRange
// when Digits \ 4 + 4 lies outside 2 to 32767.
struct SizingResult {
  Sizes sizes{};
  std::optional<FailureSite> failure;
};
SizingResult ComputeSizes(std::int32_t Digits);

// TopLimb and Terms from Digits, and Sum, then Term, allocated with all
// limbs 0. A count that cannot be served, or memory that cannot be had,
// ends the run through ReportFailure.
PiState SizeAndAllocate(std::int32_t Digits);

}  // namespace tarnovik
