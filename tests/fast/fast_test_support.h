#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "pi/engine/evaluate.h"
#include "pi/exact/engine.h"
#include "pi/series.h"
#include "pi/sizing.h"

namespace tarnovik {

// What the step-by-step evaluation leaves for a count: the definition.
struct Reference {
  std::int32_t top = 0;
  std::int32_t terms = 0;
  std::vector<std::int16_t> limbs;  // limbs 1 to top of Sum
  std::int64_t passes = 0;
  std::int32_t lastDivisor = 0;
  std::int16_t lastTerm = 0;  // limb top of Term
};

inline Reference StepByStep(std::int32_t digits) {
  PiState state;
  state.Digits = digits;
  SizeAndAllocate(state);
  EvaluateSeriesStepByStep(state);
  Reference r;
  r.top = state.TopLimb;
  r.terms = state.Terms;
  r.limbs.assign(state.Sum.Limbs().begin() + 1, state.Sum.Limbs().end());
  r.passes = state.Step - 1;
  r.lastDivisor = state.Divisor;
  r.lastTerm = state.Term[state.TopLimb];
  return r;
}

// The first limb where two limb lists differ, for a readable failure.
inline std::string FirstDifference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
  for (std::size_t j = 0; j < got.size(); ++j)
    if (got[j] != want[j])
      return "limb " + std::to_string(j + 1) + ": " + std::to_string(got[j]) + " vs " + std::to_string(want[j]);
  return "";
}

inline void ExpectSameOutcome(const SeriesOutcome& got, const Reference& want, const std::string& what) {
  EXPECT_EQ(FirstDifference(got.limbs, want.limbs), "") << what;
  EXPECT_EQ(got.passes, want.passes) << what;
  EXPECT_EQ(got.lastDivisor, want.lastDivisor) << what;
  EXPECT_EQ(static_cast<std::int64_t>(got.lastTerm), want.lastTerm) << what;
}

// Both engines, the checked one with one thread and with several, against
// the step-by-step evaluation.
inline void ExpectEnginesMatch(std::int32_t digits) {
  const Reference want = StepByStep(digits);
  const std::string what = "digits " + std::to_string(digits);
  ExpectSameOutcome(EvaluateWithExactEngine(want.top, want.terms), want, what + ", exact engine");
  FastEngineOptions one;
  one.threads = 1;
  ExpectSameOutcome(EvaluateFast(want.top, want.terms, one).series, want, what + ", fast engine, 1 thread");
  FastEngineOptions many;
  many.threads = 4;
  ExpectSameOutcome(EvaluateFast(want.top, want.terms, many).series, want, what + ", fast engine, 4 threads");
}

// howMany random counts from low to high, the seed printed.
inline void ExpectRandomCountsMatch(int howMany, std::int32_t low, std::int32_t high) {
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << " for counts " << low << " to " << high << "\n";
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> count(low, high);
  for (int i = 0; i < howMany; ++i) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectEnginesMatch(count(random));
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace tarnovik
