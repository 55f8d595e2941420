#pragma once
// The engines run as the tests run them, and compared with the step-by-step
// evaluation: the same limbs, pass count and final working values, or a
// readable account of the first difference.

#include <cstdint>
#include <string>
#include <vector>

#include "pi/engines/support/probe.h"
#include "pi/engines/support/series/series_shape.h"
#include "support/pi/step_by_step.h"

namespace tarnovik::testing {

// An engine's answer: limbs 1 to top of 4 * Sum and the Euler loop's end.
struct EngineResult : engine::LoopEnd {
  std::vector<std::int16_t> limbs;
  bool exactFallback = false;  // the front's exact engine answered
};

EngineResult RunExact(std::int32_t top, std::int32_t terms, int threads = 1);
EngineResult RunChecked(std::int32_t top, std::int32_t terms, int threads = 1);
// The front, as EvaluateSeries calls it (threads 0: the machine's).
EngineResult RunEngines(std::int32_t top, std::int32_t terms, int threads = 0);

// The engines' probe for the scope's lifetime.
class ScopedProbe {
 public:
  explicit ScopedProbe(const engine::Probe& probe) : probe_(probe) { engine::InstallProbe(&probe_); }
  ~ScopedProbe() { engine::InstallProbe(nullptr); }
  ScopedProbe(const ScopedProbe&) = delete;
  ScopedProbe& operator=(const ScopedProbe&) = delete;

 private:
  engine::Probe probe_;
};

// The first limb where two limb lists differ, "" when none does.
std::string FirstDifference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want);

// got against the state the step-by-step evaluation left.
void ExpectSameOutcome(const EngineResult& got, const StepByStepState& want, const std::string& what);

// The exact engine, and the engines' front on one thread and on four.
void ExpectEnginesMatch(std::int32_t digits);

// howMany random counts from low to high, the seed from TestSeed.
void ExpectRandomCountsMatch(int howMany, std::int32_t low, std::int32_t high);

}  // namespace tarnovik::testing
