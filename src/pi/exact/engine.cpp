#include "pi/exact/engine.h"

#include <stdexcept>

#include "pi/common/big_integer.h"
#include "pi/common/gmp_memory.h"
#include "pi/common/limbs.h"
#include "pi/common/thresholds.h"
#include "pi/exact/direct_phase.h"
#include "pi/exact/euler_chain.h"
#include "pi/exact/euler_tree.h"
#include "pi/parallel/thread_budget.h"
#include "pi/passes/scan.h"

namespace tarnovik {
namespace {

struct EulerPhase {
  BigInteger sum;  // T_0 + ... + T_K
  std::int64_t passes = 0;
  std::uint64_t lastTerm = 0;
};

// The Euler loop: the scan decides the passes while T is large, asking for
// the exact T where a comparison is too close to call; the chain supplies it,
// and the last passes run exactly on words.
EulerPhase RunEulerPhase(const SeriesShape& shape, const BigInteger& n, const ExactEngineOptions& options,
                         ThreadBudget* budget) {
  BigInteger x;  // T_c
  mpz_fdiv_q_ui(x.get(), n.get(), 2 * static_cast<unsigned long>(shape.eulerDivisor));

  const PassScanner scanner = options.scanMargin > 0 ? PassScanner(shape, options.scanMargin)
                                                     : PassScanner(shape);
  // T more than halves every pass, so the scan stops within bits(T_0) passes.
  EulerTreeNode tree(shape, 0, static_cast<std::int64_t>(x.Bits()) + 1);

  EulerPhase phase;
  std::int64_t c = 0;
  std::int32_t s = 2;
  for (;;) {
    const PassScan scan = scanner.Scan(c, x, s);
    const std::int64_t target = scan.stop == PassScan::Stop::Tail ? scan.index : scan.index + 1;
    if (target > c) {
      ChainResult run = RunChain(tree, x, c, target, budget);
      x = std::move(run.last);
      mpz_add(phase.sum.get(), phase.sum.get(), run.sum.get());
      c = target;
    }
    if (scan.stop == PassScan::Stop::Tail) {
      s = scan.startLimb;
      break;
    }
    // Decide the close comparison on the exact T_{i+1}.
    BigInteger power;
    mpz_ui_pow_ui(power.get(), kLimbBase, static_cast<unsigned long>(shape.top - scan.startLimb));
    s = scan.startLimb + (mpz_cmp(x.get(), power.get()) < 0 ? 1 : 0);
  }

  const PassTail tail = RunPassTail(shape, c, ToWord128(x), s);
  mpz_add(phase.sum.get(), phase.sum.get(), FromWord128(tail.sum + tail.lastTerm).get());
  phase.passes = tail.passes;
  phase.lastTerm = tail.lastTerm;
  return phase;
}

}  // namespace

SeriesOutcome EvaluateWithExactEngine(std::int32_t top, std::int32_t terms, const ExactEngineOptions& options) {
  InstallBignumMemoryHandler();
  const SeriesShape shape = SeriesShape::Of(top, terms);
  if (top < 2) throw std::invalid_argument("top limb below 2");

  BigInteger n;
  mpz_ui_pow_ui(n.get(), kLimbBase, static_cast<unsigned long>(top - 1));

  // The two phases are independent until their sums meet.
  ThreadBudget budget(options.threads);
  BigInteger direct;
  EulerPhase euler;
  RunBoth(
      &budget, shape.directPasses >= kParallelExactDirectPasses, [&] { direct = DirectPhaseSum(shape, n, &budget); },
      [&] { euler = RunEulerPhase(shape, n, options, &budget); });

  // Sum = N + direct + sign * euler.
  BigInteger sum = n;
  mpz_add(sum.get(), sum.get(), direct.get());
  if (shape.sign > 0)
    mpz_add(sum.get(), sum.get(), euler.sum.get());
  else
    mpz_sub(sum.get(), sum.get(), euler.sum.get());

  return OutcomeOf(sum, shape, euler.passes, euler.lastTerm);
}

}  // namespace tarnovik
