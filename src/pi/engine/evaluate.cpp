/*
 * Evaluates the series with the checked engine first and turns to the exact engine when that gives
 * no answer. Both get the same thread count, and the result's flag is true when the exact engine
 * answered.
 */
#include "pi/engine/evaluate.h"

#include <stdexcept>
#include <thread>

#include "pi/checked/engine.h"
#include "pi/exact/engine.h"

namespace tarnovik {
namespace {

int ResolveThreads(int requested) {
  if (requested > 0) return requested;
  // The library may return 0 here when the count is unknown.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

}  // namespace

FastOutcome EvaluateFast(std::int32_t top, std::int32_t terms, const FastEngineOptions& options) {
  const int threads = ResolveThreads(options.threads);
  CheckedEngineOptions checked;
  checked.threads = threads;
  checked.failChecks = options.failChecks;
  // A failed check, or a broken internal invariant, hands the count to the
  // exact engine.
  try {
    // A top below 2 throws invalid_argument, which is a logic_error, so it too falls to the exact
    // engine.
    if (std::optional<SeriesOutcome> outcome = EvaluateWithCheckedEngine(top, terms, checked))
      return {std::move(*outcome), false};
  } catch (const std::logic_error&) {
  }
  ExactEngineOptions exact;
  exact.threads = threads;
  return {EvaluateWithExactEngine(top, terms, exact), true};
}

}  // namespace tarnovik
