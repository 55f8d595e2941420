#pragma once
// The checked engine: Sum = N pi/4 - rho - sign * E (see corrections.h),
// with pi from the Chudnovsky series and the Euler residues from a scaled
// remainder tree. Two things in it rest on rounding: the residues and the
// final sum. Each carries a proven error bound and is checked against it:
// every value that must be an integer must lie within its bound of one.
// A check that fails (it should not) throws CheckFailure, on whichever
// thread it runs, and the engine gives no answer: its caller asks the exact
// engine.

#include <cstdint>
#include <functional>

#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine {

// Test hook: called at every leaf of the residue tree with the leaf's passes
// [lo, hi), on the thread that computes the leaf.
using LeafHook = std::function<void(std::int64_t lo, std::int64_t hi)>;

struct CheckedOptions {
  int threads = 1;
  bool failChecks = false;  // test hook: every rounding check fails
  LeafHook residueLeafHook;
};

// top from 2 to 32767, terms as the sizing gives them. Throws CheckFailure
// when a check fails.
SeriesOutcome EvaluateChecked(std::int32_t top, std::int32_t terms, const CheckedOptions& options = {});

}  // namespace tarnovik::engine
