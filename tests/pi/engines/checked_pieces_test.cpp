// The pieces of the checked engine against exact rational arithmetic.

#include <gmpxx.h>
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <cstdint>
#include <random>
#include <vector>

#include "pi/engines/checked/chudnovsky.h"
#include "pi/engines/checked/corrections.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/checked/losses.h"
#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/support/checks.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/front/evaluate.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"
#include "support/pi/losses_in_blocks.h"
#include "support/pi/step_by_step.h"
#if defined(__linux__)
#include "support/processors.h"
#endif

namespace tarnovik::engine::checked {
namespace {

mpz_class FirstTerm(const SeriesShape& shape) {
  mpz_class x = PowerOfBase(shape.top - 1);
  mpz_fdiv_q_ui(x.get_mpz_t(), x.get_mpz_t(), 2 * static_cast<unsigned long>(shape.eulerDivisor));
  return x;
}

// floor(a * 2^bits / b) for integers.
mpz_class ScaledQuotient(const mpz_class& a, const mpz_class& b, std::size_t bits) {
  mpz_class q;
  mpz_mul_2exp(q.get_mpz_t(), a.get_mpz_t(), bits);
  mpz_fdiv_q(q.get_mpz_t(), q.get_mpz_t(), b.get_mpz_t());
  return q;
}

// Distance on the circle of 2^bits units.
std::uint64_t CircularDistance(std::uint64_t a, std::uint64_t b, int bits) {
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  const std::uint64_t d = (a - b) & mask;
  return std::min(d, (mask + 1 - d) & mask);
}

// The remainder tree's fractions frac(y_i / d_i), y_i = T_0 M_i / P_i, and its
// y_J, against the exact rationals; and the residues recovered from them with
// the exact losses against T_i mod d_i.
TEST(ResidueTreeTest, FractionsAndResiduesMatchExactValues) {
  for (const auto& [top, terms] : std::vector<std::pair<std::int32_t, std::int32_t>>{{40, 100}, {300, 800}, {700, 1960}}) {
    const SeriesShape shape = SeriesShape::Of(top, terms);
    const mpz_class t0 = FirstTerm(shape);
    const PassScan scan = PassScanner(shape).Scan(0, t0, 2);
    ASSERT_EQ(scan.stop, PassScan::Stop::Tail);
    const std::int64_t j = scan.index;
    Workers workers(3);
    const ResidueFractions got = ComputeResidueFractions(shape, t0, j, workers);
    ASSERT_EQ(got.count, static_cast<std::size_t>(j));

    mpz_class numerator = t0, denominator(1), t = t0, r, q;  // y_i = numerator / denominator
    Word128 loss = 0;  // e_i * 2^64 from the fractions alone
    for (std::int64_t i = 0; i < j; ++i) {
      const std::uint64_t d = shape.PassDivisor(i);
      mpz_class dd = denominator;
      mpz_mul_ui(dd.get_mpz_t(), dd.get_mpz_t(), d);
      mpz_fdiv_r(r.get_mpz_t(), numerator.get_mpz_t(), dd.get_mpz_t());
      const mpz_class want = ScaledQuotient(r, dd, kFractionBits);
      ASSERT_LE(CircularDistance(got.fractions[static_cast<std::size_t>(i)], LowUint64(want), kFractionBits), 4u)
          << "pass " << i << " of top " << top;
      // The residue from the fraction and the exact loss e_i = y_i - T_i:
      // d frac(y_i/d) - e_i = (numerator mod dd) / denominator - numerator / denominator + T_i.
      mpz_class residue;
      mpz_fdiv_r_ui(residue.get_mpz_t(), t.get_mpz_t(), d);
      mpz_class lhs;  // (r - numerator) / denominator + T_i, exactly an integer
      mpz_sub(lhs.get_mpz_t(), r.get_mpz_t(), numerator.get_mpz_t());
      ASSERT_TRUE(mpz_divisible_p(lhs.get_mpz_t(), denominator.get_mpz_t()));
      mpz_divexact(lhs.get_mpz_t(), lhs.get_mpz_t(), denominator.get_mpz_t());
      mpz_add(lhs.get_mpz_t(), lhs.get_mpz_t(), t.get_mpz_t());
      mpz_fdiv_r_ui(lhs.get_mpz_t(), lhs.get_mpz_t(), d);
      ASSERT_EQ(mpz_cmp(lhs.get_mpz_t(), residue.get_mpz_t()), 0) << "pass " << i;
      // Next pass.
      mpz_mul_ui(numerator.get_mpz_t(), numerator.get_mpz_t(), SeriesShape::PassFactor(i));
      mpz_mul_ui(denominator.get_mpz_t(), denominator.get_mpz_t(), d);
      mpz_fdiv_q_ui(t.get_mpz_t(), t.get_mpz_t(), d);
      mpz_mul_ui(t.get_mpz_t(), t.get_mpz_t(), SeriesShape::PassFactor(i));
      // The loss e_{i+1} = y_{i+1} - T_{i+1} from the fraction, within 16 m_i units.
      const std::uint64_t fraction = got.fractions[static_cast<std::size_t>(i)];
      const int carry = PassCarry(shape, i, loss, fraction);
      ASSERT_NE(carry, kNoCarry) << "pass " << i << " of top " << top;
      loss = LossAfterPass(i, fraction, carry);
      mpz_class exactLoss = numerator;
      mpz_submul(exactLoss.get_mpz_t(), t.get_mpz_t(), denominator.get_mpz_t());
      exactLoss = ScaledQuotient(exactLoss, denominator, 64);
      mpz_class diff = FromWord128(loss) - exactLoss;
      ASSERT_LE(abs(diff), 16 * SeriesShape::PassFactor(i) + 1) << "pass " << i << " of top " << top;
    }
    const mpz_class yJ = ScaledQuotient(numerator, denominator, kLastTermBits);
    const Word128 want = ToWord128(yJ);
    const Word128 diff = got.lastTermTimes2To34 > want ? got.lastTermTimes2To34 - want : want - got.lastTermTimes2To34;
    EXPECT_LE(static_cast<std::uint64_t>(diff), 4u) << "top " << top;
  }
}

// The losses recovered in blocks, side by side, are those of one run
// through all passes, whatever the blocks: block boundaries on every pass,
// where the starts seldom agree, included.
TEST(LossesTest, BlocksGiveTheOneRunsLosses) {
  for (const auto& [top, terms] : std::vector<std::pair<std::int32_t, std::int32_t>>{{300, 800}, {2600, 6500}}) {
    const SeriesShape shape = SeriesShape::Of(top, terms);
    const mpz_class t0 = FirstTerm(shape);
    const PassScan scan = PassScanner(shape).Scan(0, t0, 2);
    ASSERT_EQ(scan.stop, PassScan::Stop::Tail);
    Workers workers(4);
    const ResidueFractions fractions = ComputeResidueFractions(shape, t0, scan.index, workers);
    const EulerLosses whole = testing::LossesInBlocks(shape, fractions, scan, workers, scan.index);
    for (std::int64_t block : {1, 2, 3, 7, 64, 1000}) {
      EulerLosses got;
      workers.Run([&] { got = testing::LossesInBlocks(shape, fractions, scan, workers, block); });
      EXPECT_TRUE(got.lossSum == whole.lossSum && got.lastLoss == whole.lastLoss) << "top " << top << ", blocks of " << block;
      EXPECT_EQ(got.tail.passes, whole.tail.passes);
    }
    Probe failing;
    failing.failRoundingChecks = true;
    const testing::ScopedProbe probe(failing);
    EXPECT_THROW(workers.Run([&] { testing::LossesInBlocks(shape, fractions, scan, workers, 7); }), CheckFailure);
  }
}

// The losses the tree keeps part by part, on any number of threads, are
// those of one run through every fraction, and a failing check among them
// is not lost.
TEST(LossesTest, PartsOfTheTreeGiveTheOneRunsLosses) {
  for (const auto& [top, terms] : std::vector<std::pair<std::int32_t, std::int32_t>>{{300, 800}, {5000, 13978}}) {
    const SeriesShape shape = SeriesShape::Of(top, terms);
    const mpz_class t0 = FirstTerm(shape);
    const PassScan scan = PassScanner(shape).Scan(0, t0, 2);
    ASSERT_EQ(scan.stop, PassScan::Stop::Tail);
    Workers one(1);
    const ResidueFractions fractions = ComputeResidueFractions(shape, t0, scan.index, one);
    const EulerLosses whole = testing::LossesInBlocks(shape, fractions, scan, one, scan.index);
    for (int threads : {1, 4}) {
      Workers workers(threads);
      ResidueTreeWork tree(shape, t0, scan.index, workers);
      tree.KeepLossesOnly();
      workers.Run([&] { tree.Start([] {}); });
      EXPECT_GT(tree.Result().units.size(), top > 1000 ? 1u : 0u) << "top " << top;
      const EulerLosses got = JoinUnitLosses(shape, tree.Result(), scan);
      EXPECT_TRUE(got.lossSum == whole.lossSum && got.lastLoss == whole.lastLoss) << "top " << top << ", " << threads;
      EXPECT_EQ(got.tail.passes, whole.tail.passes);
      EXPECT_EQ(got.tail.lastTerm, whole.tail.lastTerm);
    }
    Probe failingChecks;
    failingChecks.failRoundingChecks = true;
    const testing::ScopedProbe probe(failingChecks);
    Workers workers(4);
    ResidueTreeWork failing(shape, t0, scan.index, workers);
    failing.KeepLossesOnly();
    workers.Run([&] { failing.Start([] {}); });
    EXPECT_THROW(JoinUnitLosses(shape, failing.Result(), scan), CheckFailure);
  }
}

// pi from Machin's formula, 16 atan(1/5) - 4 atan(1/239), in fixed point with
// guard bits: an independent check of the Chudnovsky value.
mpz_class MachinPiScaled(std::size_t bits) {
  auto arctanInverse = [](unsigned long x, std::size_t scale) {
    mpz_class sum, term(1), t;
    mpz_mul_2exp(term.get_mpz_t(), term.get_mpz_t(), scale);
    mpz_fdiv_q_ui(term.get_mpz_t(), term.get_mpz_t(), x);  // 1/x
    const unsigned long x2 = x * x;
    for (unsigned long k = 0; mpz_sgn(term.get_mpz_t()) != 0; ++k) {
      mpz_fdiv_q_ui(t.get_mpz_t(), term.get_mpz_t(), 2 * k + 1);
      if (k % 2 == 0) mpz_add(sum.get_mpz_t(), sum.get_mpz_t(), t.get_mpz_t()); else mpz_sub(sum.get_mpz_t(), sum.get_mpz_t(), t.get_mpz_t());
      mpz_fdiv_q_ui(term.get_mpz_t(), term.get_mpz_t(), x2);
    }
    return sum;
  };
  mpz_class a = arctanInverse(5, bits), b = arctanInverse(239, bits), pi;
  mpz_mul_ui(pi.get_mpz_t(), a.get_mpz_t(), 16);
  mpz_submul_ui(pi.get_mpz_t(), b.get_mpz_t(), 4);
  return pi;  // pi * 2^bits, within about bits units
}

TEST(ChudnovskyTest, QuarterPiTimesPowerOfBaseWithinTwoUnits) {
  for (std::int32_t top : {2, 3, 5, 50, 700, 2500}) {
    const mpz_class n = PowerOfBase(top - 1);
    const std::size_t guard = 64;
    const std::size_t bits = BitLength(n) + 64 + guard;
    mpz_class want = MachinPiScaled(bits);
    mpz_mul(want.get_mpz_t(), want.get_mpz_t(), n.get_mpz_t());
    mpz_fdiv_q_2exp(want.get_mpz_t(), want.get_mpz_t(), bits - 64 + 2);  // N pi/4 2^64, error far below 1
    Workers workers(4);
    const mpz_class got = QuarterPiTimesPowerOfBase(top, workers);
    mpz_class diff;
    mpz_sub(diff.get_mpz_t(), got.get_mpz_t(), want.get_mpz_t());
    mpz_abs(diff.get_mpz_t(), diff.get_mpz_t());
    EXPECT_LE(mpz_cmp_ui(diff.get_mpz_t(), 2), 0) << "top " << top;
  }
}

// A held quotient runs once it is released, whenever the release comes:
// before pi's work starts (the residue tree, beside it, may form its
// products first), or once the rest is done. Either way pi is the one
// computed without holding.
TEST(ChudnovskyTest, AHeldQuotientRunsOnceReleasedWhenever) {
  for (int threads : {1, 2}) {
    Workers workers(threads);
    const mpz_class want = QuarterPiTimesPowerOfBase(2500, workers);
    for (bool releaseFirst : {true, false}) {
      QuarterPiWork work(2500, workers);
      int done = 0;
      work.HoldQuotient();
      workers.Run([&] {
        if (releaseFirst) work.ReleaseQuotient();
        work.Start([&] { ++done; });
      });
      if (!releaseFirst) {
        EXPECT_EQ(done, 0) << threads << " threads: the quotient ran before its release";
        workers.Run([&] { work.ReleaseQuotient(); });
      }
      EXPECT_EQ(done, 1) << threads << " threads, " << (releaseFirst ? "released first" : "released last");
      EXPECT_TRUE(work.Result() == want) << threads << " threads";
    }
  }
}

// The fixed-point corrections against exact rationals.
TEST(CorrectionsTest, FixedPointValuesWithinTheirBounds) {
  const SeriesShape shape = SeriesShape::Of(60, 170);
  const mpz_class n = PowerOfBase(shape.top - 1);
  mpq_t exact, term;
  mpq_inits(exact, term, nullptr);

  // rho = sum (-1)^k (N mod d_k) / d_k.
  for (std::int64_t k = 1; k <= shape.directPasses; ++k) {
    const auto d = static_cast<unsigned long>(2 * k + 1);
    mpq_set_ui(term, mpz_fdiv_ui(n.get_mpz_t(), d), d);
    mpq_canonicalize(term);
    if (k % 2 == 0) mpq_add(exact, exact, term); else mpq_sub(exact, exact, term);
  }
  auto scaled = [](mpq_t q) {  // floor(q * 2^64)
    mpz_class out;
    mpz_mul_2exp(out.get_mpz_t(), mpq_numref(q), 64);
    mpz_fdiv_q(out.get_mpz_t(), out.get_mpz_t(), mpq_denref(q));
    return out;
  };
  Workers workers(2);
  mpz_class rho = scaled(exact), diff;
  const SignedWord128 fixedRho = FixedRho(shape, workers);
  mpz_class got = FromWord128(static_cast<Word128>(fixedRho < 0 ? -fixedRho : fixedRho));
  if (fixedRho < 0) mpz_neg(got.get_mpz_t(), got.get_mpz_t());
  mpz_sub(diff.get_mpz_t(), got.get_mpz_t(), rho.get_mpz_t());
  mpz_abs(diff.get_mpz_t(), diff.get_mpz_t());
  EXPECT_LE(mpz_cmp_ui(diff.get_mpz_t(), static_cast<unsigned long>(shape.directPasses) + 1), 0);

  // (rx / 2D) * sum pi_i, with enough exact terms that the rest is far below a unit.
  const std::uint64_t twoD = 2 * static_cast<std::uint64_t>(shape.eulerDivisor);
  const unsigned long rx = mpz_fdiv_ui(n.get_mpz_t(), twoD);
  mpq_set_ui(exact, 0, 1);
  mpq_t pi;
  mpq_init(pi);
  mpq_set_ui(pi, 1, 1);
  for (std::int64_t i = 0; i < 200; ++i) {
    mpq_add(exact, exact, pi);
    mpq_set_ui(term, SeriesShape::PassFactor(i), shape.PassDivisor(i));
    mpq_mul(pi, pi, term);
  }
  mpq_set_ui(term, rx, twoD);
  mpq_mul(exact, exact, term);
  mpz_class share = scaled(exact);
  got = FromWord128(FixedRemainderShare(shape, rx));
  mpz_sub(diff.get_mpz_t(), got.get_mpz_t(), share.get_mpz_t());
  mpz_abs(diff.get_mpz_t(), diff.get_mpz_t());
  EXPECT_LE(mpz_cmp_ui(diff.get_mpz_t(), 200), 0);

  // sum_{i>K} y_i from y_K = 12345.678.
  const std::int64_t k = 300;
  mpq_set_ui(pi, 12345678, 1000);
  mpq_set_ui(exact, 0, 1);
  for (std::int64_t i = k; i < k + 200; ++i) {
    mpq_set_ui(term, SeriesShape::PassFactor(i), shape.PassDivisor(i));
    mpq_mul(pi, pi, term);
    mpq_add(exact, exact, pi);
  }
  mpz_class tail = scaled(exact);
  const Word128 yK = (static_cast<Word128>(12345) << 64) + (static_cast<Word128>(678) << 64) / 1000;
  got = FromWord128(FixedTailBeyond(shape, k, yK));
  mpz_sub(diff.get_mpz_t(), got.get_mpz_t(), tail.get_mpz_t());
  mpz_abs(diff.get_mpz_t(), diff.get_mpz_t());
  EXPECT_LE(mpz_cmp_ui(diff.get_mpz_t(), 202), 0);
  mpq_clears(exact, term, pi, nullptr);
}

// The loss from a fraction where the fraction sits at the edge of the circle
// or the residue wraps: e_{i+1} = (m/d)(e_i + r'_i) exactly, with the stored
// fraction off by a few units, across 0 included.
TEST(CorrectionsTest, LossFromFractionAtTheEdges) {
  const SeriesShape shape = SeriesShape::Of(100, 300);
  const std::int64_t i = 40;
  const unsigned long d = shape.PassDivisor(i), m = SeriesShape::PassFactor(i);
  const mpz_class one64 = mpz_class(1) << 64;
  struct Case {
    const char* what;
    mpz_class loss;        // e_i * 2^64, exact
    unsigned long residue;  // r'_i
    int offset;             // added to the fraction's floor, in units of 2^-62, modulo 1
  };
  const std::vector<Case> cases = {
      {"no loss, residue 0, fraction stored just below 1", 0, 0, -1},
      {"the residue wraps: fraction just above 0", 3 * one64 + 1, d - 3, 0},
      {"the residue wraps, fraction stored just below 1", 3 * one64 + 1, d - 3, -3},
      {"d frac below the loss", 5 * one64 + one64 / 2, d - 5, 0},
      {"an ordinary pass, fraction a little high", 5 * one64 + one64 / 2, 7, 4},
      {"the largest loss", 2 * i * one64 - 1, d - 2 * i, 3},
  };
  for (const Case& c : cases) {
    // frac = (e + r') / d modulo 1, to 62 bits.
    mpz_class sum = c.loss + mpz_class(c.residue) * one64;
    mpz_class fraction = (sum << 62) / (mpz_class(d) * one64);
    fraction = (fraction + c.offset) % (mpz_class(1) << 62);
    if (fraction < 0) fraction += mpz_class(1) << 62;
    const int carry = PassCarry(shape, i, ToWord128(c.loss), LowUint64(fraction));
    ASSERT_NE(carry, kNoCarry) << c.what;
    const Word128 got = LossAfterPass(i, LowUint64(fraction), carry);
    const mpz_class want = sum * m / d;  // floor of e_{i+1} * 2^64
    EXPECT_LE(abs(FromWord128(got) - want), 16 * m + 1) << c.what;
  }
}

// The loss recursion, e_{i+1} = (m/d)(e_i + r'_i), against exact rationals.
TEST(CorrectionsTest, LossRecursionStaysWithinTwoUnits) {
  const SeriesShape shape = SeriesShape::Of(100, 300);
  std::mt19937_64 random(1);
  mpq_t exact, term;
  mpq_inits(exact, term, nullptr);
  Word128 loss = 0;
  for (std::int64_t i = 0; i < 2000; ++i) {
    const std::uint64_t d = shape.PassDivisor(i);
    const std::uint64_t residue = random() % d;
    mpq_set_ui(term, residue, 1);
    mpq_add(exact, exact, term);
    mpq_set_ui(term, SeriesShape::PassFactor(i), d);
    mpq_mul(exact, exact, term);
    loss = NextLoss(shape, i, loss, residue);
    mpz_class want;
    mpz_mul_2exp(want.get_mpz_t(), mpq_numref(exact), 64);
    mpz_fdiv_q(want.get_mpz_t(), want.get_mpz_t(), mpq_denref(exact));
    mpz_class diff = FromWord128(loss);
    mpz_sub(diff.get_mpz_t(), diff.get_mpz_t(), want.get_mpz_t());
    mpz_abs(diff.get_mpz_t(), diff.get_mpz_t());
    ASSERT_LE(mpz_cmp_ui(diff.get_mpz_t(), 2), 0) << "pass " << i;
  }
  mpq_clears(exact, term, nullptr);
}

// The checked engine answers by itself, its checks all passing, for every
// count to 3000 and for larger ones across the range: a rounding bound that
// fails would otherwise stay hidden behind the exact engine's answer.
TEST(CheckedEngineTest, AnswersByItself) {
  std::vector<std::int32_t> counts;
  for (std::int32_t digits = -11; digits <= 3000; ++digits) counts.push_back(digits);
  for (std::int32_t digits : {5889, 5890, 20000, 40000, 51227, 76825, 100003, 131051, 131055}) counts.push_back(digits);
  for (std::int32_t digits : counts) {
    const Sizes sizes = ComputeSizes(digits).sizes;
    EXPECT_NO_THROW(testing::RunChecked(sizes.TopLimb, sizes.Terms, digits % 2 == 0 ? 1 : 4)) << digits;
  }
}

// The same where its tasks wait longest for a thread: two threads on two
// processors, at counts where the threads start, each several times, since
// the order in which its tasks start differs from run to run.
TEST(CheckedEngineTest, AnswersByItselfOnTwoProcessors) {
#if defined(__linux__)
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor";
  const cpu_set_t two = testing::FirstProcessors(all, 2);
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  for (std::int32_t digits : {20001, 24065, 30657, 60000})
    for (int round = 0; round < 6; ++round) {
      const Sizes sizes = ComputeSizes(digits).sizes;
      EXPECT_NO_THROW(testing::RunChecked(sizes.TopLimb, sizes.Terms, 2)) << digits << ", round " << round;
    }
  sched_setaffinity(0, sizeof all, &all);
#else
  GTEST_SKIP() << "processor masks are Linux's";
#endif
}

// The checked engine answers by itself for ordinary counts; when its checks
// are made to fail, the exact engine answers, with the same limbs.
TEST(FallbackTest, FailedChecksHandTheCountToTheExactEngine) {
  for (std::int32_t digits : {-11, -3, 0, 10, 599, 2500, 12000}) {
    const testing::StepByStepState want = testing::EvaluateStepByStep(digits);
    const testing::EngineResult fast = testing::RunEngines(want.TopLimb, want.Terms);
    EXPECT_FALSE(fast.exactFallback) << digits;
    testing::ExpectSameOutcome(fast, want, "digits " + std::to_string(digits));

    Probe failing;
    failing.failRoundingChecks = true;
    const testing::ScopedProbe probe(failing);
    EXPECT_THROW(testing::RunChecked(want.TopLimb, want.Terms, 2), CheckFailure) << digits;
    const testing::EngineResult fallback = testing::RunEngines(want.TopLimb, want.Terms);
    EXPECT_TRUE(fallback.exactFallback) << digits;
    testing::ExpectSameOutcome(fallback, want, "digits " + std::to_string(digits) + ", fallback");
  }
}

}  // namespace
}  // namespace tarnovik::engine::checked
