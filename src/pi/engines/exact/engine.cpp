#include "pi/engines/exact/engine.h"

#include <gmpxx.h>

#include <algorithm>

#include "pi/engines/support/checks.h"
#include "pi/engines/support/series/first_term.h"
#include "pi/engines/support/integers/gmp_memory.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"
#include "pi/engines/support/conversion/limbs.h"
#include "pi/engines/exact/direct_phase.h"
#include "pi/engines/exact/euler_chain.h"
#include "pi/engines/exact/euler_tree.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/engines/support/probe.h"

namespace tarnovik::engine::exact {
namespace {

struct EulerPhase {
  mpz_class sum;  // T_0 + ... + T_K
  std::int64_t passes = 0;
  std::uint64_t lastTerm = 0;
};

// The Euler loop: the scan decides the passes while T is large, asking for
// the exact T where a comparison is too close to call; the chain supplies it,
// and the last passes run exactly on words.
EulerPhase RunEulerPhase(const SeriesShape& shape, const mpz_class& n, Workers& workers) {
  mpz_class x = FirstTermOf(shape, n).value;  // T_c

  const double margin = ActiveProbe().scanMargin;
  const PassScanner scanner = margin > 0 ? PassScanner(shape, margin) : PassScanner(shape);
  // T more than halves every pass, so the scan stops within bits(T_0) passes.
  EulerTreeNode tree(shape, 0, static_cast<std::int64_t>(BitLength(x)) + 1);

  EulerPhase phase;
  std::int64_t c = 0;
  std::int32_t s = 2;
  for (;;) {
    const PassScan scan = scanner.Scan(c, x, s);
    const std::int64_t target = scan.stop == PassScan::Stop::Tail ? scan.index : scan.index + 1;
    if (target > c) {
      ChainResult run = RunChain(tree, x, c, target, workers);
      x = std::move(run.last);
      phase.sum += run.sum;
      c = target;
    }
    if (scan.stop == PassScan::Stop::Tail) {
      s = scan.startLimb;
      break;
    }
    // Decide the close comparison on the exact T_{i+1}.
    s = scan.startLimb + (x < PowerOfBase(shape.top - scan.startLimb) ? 1 : 0);
  }

  const PassTail tail = RunPassTail(shape, c, ToWord128(x), s);
  phase.sum += FromWord128(tail.sum + tail.lastTerm);
  phase.passes = tail.passes;
  phase.lastTerm = tail.lastTerm;
  return phase;
}

}  // namespace

LoopEnd EvaluateExact(std::int32_t terms, LimbArray& out, int threads) {
  const std::int32_t top = out.Top();
  InstallBignumMemoryHandler();
  Check(top >= 2, "top limb below 2");
  const SeriesShape shape = SeriesShape::Of(top, terms);
  const mpz_class n = PowerOfBase(top - 1);

  // The two phases are independent until their sums meet. Small counts
  // run on the calling thread alone, as in the checked engine.
  Workers workers(Workers::ThreadsWin(top, threads) ? threads : 1);
  mpz_class direct;
  EulerPhase euler;
  workers.Run([&] {
    workers.Invoke(
        shape.directPasses >= kParallelExactDirectPasses, [&] { direct = DirectPhaseSum(shape, n, workers); },
        [&] { euler = RunEulerPhase(shape, n, workers); });
  });

  // Sum = N + direct + sign * euler.
  mpz_class sum = n + direct;
  if (shape.sign > 0)
    sum += euler.sum;
  else
    sum -= euler.sum;
  LimbsOfFourTimes(sum, out, workers);
  return LoopEnd::Of(shape, euler.passes, euler.lastTerm);
}

}  // namespace tarnovik::engine::exact
