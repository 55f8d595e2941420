#include "pi/engines/front/evaluate.h"

#include <exception>
#include <new>
#include <thread>

#include "failure/report.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/exact/engine.h"

namespace tarnovik::engine {
namespace {

int ResolveThreads(int requested) {
  if (requested > 0) return requested;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

}  // namespace

Outcome Evaluate(std::int32_t terms, LimbArray& sum, int threads) {
  threads = ResolveThreads(threads);
  // On every thread of the evaluation, memory that runs out is the big
  // integers': reported so by a failing new, by GMP's allocation (gmp_memory.h),
  // and by the std::bad_alloc a library throws, caught here.
  const ScopedMemorySite site(FailureSite::BignumMemory);
  try {
    try {
      return {checked::EvaluateChecked(terms, sum, threads), false};
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // A failed check or a broken invariant, on whatever thread: the exact
      // engine, right by construction, answers instead.
    }
    return {exact::EvaluateExact(terms, sum, threads), true};
  } catch (const std::bad_alloc&) {
    ReportFailure(FailureSite::BignumMemory);
  }
}

}  // namespace tarnovik::engine
