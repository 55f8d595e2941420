#include "pi/engines/checked/engine.h"

#include <gmpxx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "pi/engines/checked/chudnovsky.h"
#include "pi/engines/checked/corrections.h"
#include "pi/engines/checked/losses.h"
#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/support/checks.h"
#include "pi/engines/support/series/first_term.h"
#include "pi/engines/support/integers/gmp_memory.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"
#include "pi/engines/support/conversion/limbs.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/passes/scan.h"

namespace tarnovik::engine::checked {

LoopEnd EvaluateChecked(std::int32_t terms, LimbArray& sum, int threads) {
  const std::int32_t top = sum.Top();
  InstallBignumMemoryHandler();
  Check(top >= 2, "top limb below 2");
  const SeriesShape shape = SeriesShape::Of(top, terms);
  Workers workers(threads);

  const mpz_class n = PowerOfBase(top - 1);
  const FirstTerm first = FirstTermOf(shape, n);
  const mpz_class& firstTerm = first.value;

  // pi (with rho) and the pass scan with the residue work are independent
  // until the final sum. N pi/4 in units of 2^-64 is piHigh 2^64 + piLow,
  // and Sum differs from piHigh by a small integer only, so the limbs of
  // 4 piHigh are made beside the residue work and then corrected.
  std::uint64_t piLow = 0;
  SignedWord128 rho = 0;
  PassScan scan;
  ResidueFractions fractions;
  const bool big = top > kParallelCheckedTop;
  workers.Run([&] {
    workers.Invoke(
        big,
        [&] {
          mpz_class piHigh = QuarterPiTimesPowerOfBase(top, workers);
          piLow = LowUint64(piHigh);
          mpz_fdiv_q_2exp(piHigh.get_mpz_t(), piHigh.get_mpz_t(), 64);
          workers.Invoke(
              big, [&] { LimbsOfFourTimes(piHigh, sum, workers); },
              [&] { rho = FixedRho(shape, workers); });
        },
        [&] {
          // The tree starts from an estimate of where the tail begins while
          // the scan, beside it, proves the pass count up to there.
          const std::int64_t j = EstimateTailStart(shape, firstTerm);
          workers.Invoke(
              big, [&] { scan = PassScanner(shape).Scan(0, firstTerm, 2, j); },
              [&] { fractions = ComputeResidueFractions(shape, firstTerm, j, workers); });
        });
  });
  // A comparison too close to call, or a tail start the estimate missed.
  Check(scan.stop == PassScan::Stop::Tail, "pass count not proven");

  // The losses in blocks side by side, for large counts only.
  EulerLosses losses;
  const std::int64_t lossBlock = big ? kLossBlockPasses : std::max<std::int64_t>(1, scan.index);
  workers.Run([&] { losses = RecoverLosses(shape, fractions, scan, workers, lossBlock); });
  const PassTail& tail = losses.tail;

  // E * 2^64: the losses within 8 (K+1)(K+5) units, the last one 16 K + 2,
  // the remainder's share and the tail beyond 200 each, their sum 2: below
  // 8 (K+1)(K+7) + kSumsSlack.
  constexpr std::uint64_t kSumsSlack = 400;
  const Word128 yK = (static_cast<Word128>(tail.lastTerm) << 64) + losses.lastLoss;
  const Word128 e = FixedRemainderShare(shape, first.remainder) + FixedTailBeyond(shape, tail.passes, yK) + losses.lossSum;

  // V = N pi/4 - rho - sign E, in units of 2^-64; Sum is the integer it lies
  // within the summed error bounds of: pi's 2 units, rho's n and E's.
  // V = piHigh 2^64 + w, with w below
  // 2^101 in size (rho below n, E below K^2, as each loss e_i is below 2i),
  // so Sum = piHigh + delta, delta below 2^37 in size.
  const auto signedE = static_cast<SignedWord128>(e);
  const SignedWord128 w = static_cast<SignedWord128>(piLow) - rho + (shape.sign > 0 ? -signedE : signedE);
  constexpr std::uint64_t kPiError = 2;
  const auto k = static_cast<std::uint64_t>(tail.passes);
  const auto tolerance = static_cast<SignedWord128>(kPiError + static_cast<std::uint64_t>(shape.directPasses) +
                                                    8 * (k + 1) * (k + 7) + kSumsSlack);
  const SignedWord128 delta = RoundChecked(w, 64, tolerance);
  AddToLimbs(sum, static_cast<std::int64_t>(4 * delta));
  return LoopEnd::Of(shape, tail.passes, tail.lastTerm);
}

}  // namespace tarnovik::engine::checked
