/*
 * Tries the checked engine first and, if that returns no outcome, evaluates the same top and terms
 * with the exact engine. The flag beside the series is true only in the second case.
 */
#include "pi/fast_engine.h"

#include <thread>

#include "pi/fast_checked_engine.h"
#include "pi/fast_exact_engine.h"

namespace tarnovik {
namespace {

int ResolveThreads(int requested) {
  if (requested > 0) return requested;
  const unsigned hardware = std::thread::hardware_concurrency();
  // The library reports 0 when it cannot tell the hardware's thread count.
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

}  // namespace

FastOutcome EvaluateFast(std::int32_t top, std::int32_t terms, const FastEngineOptions& options) {
  const int threads = ResolveThreads(options.threads);
  CheckedEngineOptions checked;
  checked.threads = threads;
  checked.failChecks = options.failChecks;
  if (std::optional<SeriesOutcome> outcome = EvaluateWithCheckedEngine(top, terms, checked))
    return {std::move(*outcome), false};
  ExactEngineOptions exact;
  exact.threads = threads;
  return {EvaluateWithExactEngine(top, terms, exact), true};
}

}  // namespace tarnovik
