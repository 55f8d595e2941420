/*
 * Runs each engine on a fresh sum and packs its limbs and end-of-loop values into one
 * EngineResult, which is compared field by field with the step-by-step evaluation. The
 * step-by-step run goes first, since its top limb and term count size the engine runs compared
 * with it. Mismatches are non-fatal expectations, so one count can report several.
 */
#include "support/pi/engine_match.h"

#include <gtest/gtest.h>

#include <random>

#include "pi/engines/front/evaluate.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/exact/engine.h"
#include "support/pi/step_by_step.h"
#include "support/random_seed.h"

namespace tarnovik::testing {

// Lists of unequal length are reported by size alone. Limb numbers start at 1: {3, 1415} against
// {3, 1416} gives "limb 2: 1415 vs 1416".
std::string FirstDifference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
  for (std::size_t j = 0; j < got.size(); ++j)
    if (got[j] != want[j])
      return "limb " + std::to_string(j + 1) + ": " + std::to_string(got[j]) + " vs " + std::to_string(want[j]);
  return "";
}

namespace {

// The callers pass the evaluation as an argument, so it has finished filling `sum` before the
// limbs are copied here.
EngineResult ResultOf(std::int32_t top, LimbArray& sum, engine::LoopEnd loop, bool exactFallback) {
  EngineResult result;
  static_cast<engine::LoopEnd&>(result) = loop;
  result.limbs = SumLimbs(sum);
  result.exactFallback = exactFallback;
  EXPECT_EQ(sum.Top(), top);
  return result;
}

}  // namespace

EngineResult RunExact(std::int32_t top, std::int32_t terms, int threads) {
  LimbArray sum(static_cast<std::int16_t>(top));
  return ResultOf(top, sum, engine::exact::EvaluateExact(terms, sum, threads), true);
}

EngineResult RunChecked(std::int32_t top, std::int32_t terms, int threads) {
  LimbArray sum(static_cast<std::int16_t>(top));
  return ResultOf(top, sum, engine::checked::EvaluateChecked(terms, sum, threads), false);
}

EngineResult RunEngines(std::int32_t top, std::int32_t terms, int threads) {
  LimbArray sum(static_cast<std::int16_t>(top));
  const engine::Outcome outcome = engine::Evaluate(terms, sum, threads);
  return ResultOf(top, sum, outcome.loop, outcome.exactFallback);
}

void ExpectSameOutcome(const EngineResult& got, const StepByStepState& want, const std::string& what) {
  EXPECT_EQ(FirstDifference(got.limbs, SumLimbs(want)), "") << what;
  // Step starts at 1 and goes up once a pass, so it ends one above the pass count.
  EXPECT_EQ(got.passes, want.Step - 1) << what;
  EXPECT_EQ(got.lastDivisor, want.Divisor) << what;
  EXPECT_EQ(got.sign, want.Sign) << what;
  EXPECT_EQ(static_cast<std::int64_t>(got.lastTerm), want.Term[want.TopLimb]) << what;
}

void ExpectEnginesMatch(std::int32_t digits) {
  const StepByStepState want = EvaluateStepByStep(digits);
  const std::string what = "digits " + std::to_string(digits);
  ExpectSameOutcome(RunExact(want.TopLimb, want.Terms), want, what + ", exact engine");
  ExpectSameOutcome(RunEngines(want.TopLimb, want.Terms, 1), want, what + ", engines, 1 thread");
  ExpectSameOutcome(RunEngines(want.TopLimb, want.Terms, 4), want, what + ", engines, 4 threads");
}

void ExpectRandomCountsMatch(int howMany, std::int32_t low, std::int32_t high) {
  const unsigned seed = TestSeed();
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> count(low, high);
  for (int i = 0; i < howMany; ++i) {
    // The trace puts the seed beside a failure, so that the same counts can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectEnginesMatch(count(random));
    // A failure from earlier in the same test also ends the loop, after its first count.
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace tarnovik::testing
