#include "pi/checked/engine.h"

#include <stdexcept>

#include "pi/checked/chudnovsky.h"
#include "pi/checked/corrections.h"
#include "pi/checked/residue_tree.h"
#include "pi/common/big_integer.h"
#include "pi/common/gmp_memory.h"
#include "pi/common/limbs.h"
#include "pi/common/thresholds.h"
#include "pi/parallel/thread_budget.h"
#include "pi/passes/scan.h"

namespace tarnovik {
namespace {

constexpr Word128 kUnit = static_cast<Word128>(1) << 64;

// Rounds v (in units of 2^-bits) to the nearest integer, or fails when v is
// further than tolerance units from every integer.
std::optional<SignedWord128> RoundChecked(SignedWord128 v, int bits, SignedWord128 tolerance, bool fail) {
  const SignedWord128 one = static_cast<SignedWord128>(1) << bits;
  const SignedWord128 q = (v + one / 2) >> bits;  // an arithmetic shift: the floor
  const SignedWord128 distance = v - q * one;
  if (fail || distance > tolerance || distance < -tolerance) return std::nullopt;
  return q;
}

// The Euler phase's losses and pass count from the residue fractions: the
// sum of e_0 .. e_K, and K, T_K. Fails when a recovered value is not close
// enough to an integer.
struct EulerLosses {
  Word128 lossSum = 0;      // sum e_i * 2^64, i <= K, within 4 (K+1) units
  Word128 lastLoss = 0;     // e_K * 2^64, within 2 units
  PassTail tail;
};

std::optional<EulerLosses> RecoverLosses(const SeriesShape& shape, const ResidueFractions& fractions,
                                         const PassScan& scan, bool fail) {
  EulerLosses out;
  Word128 loss = 0;  // e_i * 2^64, within 2 units
  const std::int64_t j = scan.index;
  for (std::int64_t i = 0; i < j; ++i) {
    // r'_i = (d_i frac(y_i / d_i) - e_i) mod d_i, an integer before the mod.
    // The fraction is within 4 * 2^-62, so d times it within 2^22 * 2^-62,
    // plus 2 units of the loss: 2^-39 is a safe tolerance.
    const std::uint64_t d = shape.PassDivisor(i);
    const auto scaled = static_cast<SignedWord128>(static_cast<Word128>(fractions.fractions[static_cast<std::size_t>(i)]) * d << 2);
    const auto v = scaled - static_cast<SignedWord128>(loss);
    const std::optional<SignedWord128> k = RoundChecked(v, 64, static_cast<SignedWord128>(1) << 25, fail);
    if (!k) return std::nullopt;
    // d frac lies in [0, d) and e_i in [0, 2i) with 2i < d, so k lies in
    // (-d, d]: the residue is k, k + d or 0 without a division.
    const auto sd = static_cast<std::int64_t>(d);
    auto kk = static_cast<std::int64_t>(*k);
    if (kk < 0) kk += sd;
    if (kk >= sd) kk -= sd;
    if (kk < 0 || kk >= sd) return std::nullopt;
    const auto residue = static_cast<std::uint64_t>(kk);
    out.lossSum += loss;
    loss = NextLoss(shape, i, loss, residue);
  }
  // T_J = y_J - e_J exactly: y_J * 2^34 is within 4 units, e_J within 2^-63.
  const auto yJ = static_cast<SignedWord128>(fractions.lastTermTimes2To34);
  const auto v = yJ - static_cast<SignedWord128>(loss >> (64 - kLastTermBits));
  const std::optional<SignedWord128> tJ = RoundChecked(v, kLastTermBits, static_cast<SignedWord128>(1) << 12, fail);
  if (!tJ || *tJ < 0 || (static_cast<Word128>(*tJ) >> kTailBits) != 0) return std::nullopt;

  // The last passes exactly, their residues from the exact terms.
  std::vector<Word128> terms;
  out.tail = RunPassTail(shape, j, static_cast<Word128>(*tJ), scan.startLimb, &terms);
  for (std::int64_t i = j; i < out.tail.passes; ++i) {
    out.lossSum += loss;
    const Word128 t = terms[static_cast<std::size_t>(i - j)];
    loss = NextLoss(shape, i, loss, static_cast<std::uint64_t>(t % shape.PassDivisor(i)));
  }
  out.lossSum += loss;
  out.lastLoss = loss;
  return out;
}

}  // namespace

std::optional<SeriesOutcome> EvaluateWithCheckedEngine(std::int32_t top, std::int32_t terms,
                                                       const CheckedEngineOptions& options) {
  InstallBignumMemoryHandler();
  if (top < 2) throw std::invalid_argument("top limb below 2");
  const SeriesShape shape = SeriesShape::Of(top, terms);
  ThreadBudget budget(options.threads);

  BigInteger n, firstTerm;
  mpz_ui_pow_ui(n.get(), kLimbBase, static_cast<unsigned long>(top - 1));
  const std::uint64_t twoD = 2 * static_cast<std::uint64_t>(shape.eulerDivisor);
  const std::uint64_t rx = mpz_fdiv_q_ui(firstTerm.get(), n.get(), twoD);

  // pi (with rho) and the pass scan with the residue work are independent
  // until the final sum. A comparison too close to call fails the check.
  BigInteger quarterPi;
  SignedWord128 rho = 0;
  PassScan scan;
  ResidueFractions fractions;
  const bool big = top > kParallelCheckedTop;
  RunBoth(
      &budget, big,
      [&] {
        quarterPi = QuarterPiTimesPowerOfBase(top, &budget);
        rho = FixedRho(shape, &budget);
      },
      [&] {
        // The tree starts from an estimate of where the tail begins while the
        // scan, beside it, proves the pass count up to there.
        const std::int64_t j = EstimateTailStart(shape, firstTerm);
        RunBoth(
            &budget, big, [&] { scan = PassScanner(shape).Scan(0, firstTerm, 2, j); },
            [&] { fractions = ComputeResidueFractions(shape, firstTerm, j, &budget); });
      });
  if (scan.stop != PassScan::Stop::Tail) return std::nullopt;

  const std::optional<EulerLosses> losses = RecoverLosses(shape, fractions, scan, options.failChecks);
  if (!losses) return std::nullopt;
  const PassTail& tail = losses->tail;

  // E * 2^64; within 4 (K+1) + 2 + 200 + 200 + 2 units.
  const Word128 yK = (static_cast<Word128>(tail.lastTerm) << 64) + losses->lastLoss;
  const Word128 e = FixedRemainderShare(shape, rx) + FixedTailBeyond(shape, tail.passes, yK) + losses->lossSum;

  // V = N pi/4 - rho - sign E, in units of 2^-64; Sum is the integer it lies
  // within the summed error bounds of.
  BigInteger v = quarterPi;
  mpz_sub(v.get(), v.get(), FromSignedWord128(rho).get());
  if (shape.sign > 0)
    mpz_sub(v.get(), v.get(), FromWord128(e).get());
  else
    mpz_add(v.get(), v.get(), FromWord128(e).get());
  const std::uint64_t tolerance = 2 + static_cast<std::uint64_t>(shape.directPasses) +
                                  4 * static_cast<std::uint64_t>(tail.passes + 1) + 1024;
  BigInteger sum, distance;
  mpz_add_ui(sum.get(), v.get(), static_cast<unsigned long>(kUnit >> 1));
  mpz_fdiv_q_2exp(sum.get(), sum.get(), 64);
  mpz_mul_2exp(distance.get(), sum.get(), 64);
  mpz_sub(distance.get(), v.get(), distance.get());
  mpz_abs(distance.get(), distance.get());
  if (options.failChecks || mpz_cmp_ui(distance.get(), tolerance) > 0) return std::nullopt;

  return OutcomeOf(sum, shape, tail.passes, tail.lastTerm);
}

}  // namespace tarnovik
