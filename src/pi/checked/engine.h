#pragma once
// The checked engine: Sum = N pi/4 - rho - sign * E (see fast_corrections.h),
// with pi from the Chudnovsky series and the Euler residues from a scaled
// remainder tree. Two things in it rest on rounding: the residues and the
// final sum. Each carries a proven error bound and is checked against it:
// every value that must be an integer must lie within its bound of one. When
// a check fails (it should not), the engine gives no answer and the caller
// asks the exact engine.

#include <cstdint>
#include <optional>

#include "pi/common/series_shape.h"

namespace tarnovik {

struct CheckedEngineOptions {
  int threads = 1;
  bool failChecks = false;  // test hook: every check fails
};

std::optional<SeriesOutcome> EvaluateWithCheckedEngine(std::int32_t top, std::int32_t terms,
                                                       const CheckedEngineOptions& options = {});

}  // namespace tarnovik
