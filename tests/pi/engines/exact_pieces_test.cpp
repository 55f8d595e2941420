// The pieces of the fast engines, each against a direct computation.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pi/engines/support/integers/gmp_memory.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/integers/small_modulus.h"
#include "pi/engines/support/integers/word128.h"
#include "pi/engines/support/conversion/limbs.h"
#include "pi/engines/exact/direct_phase.h"
#include "pi/engines/exact/euler_chain.h"
#include "pi/engines/exact/engine.h"
#include "pi/engines/exact/euler_tree.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/definition/sizing.h"
#include "support/pi/engine_match.h"
#include "support/pi/passes_directly.h"
#include "support/pi/step_by_step.h"
#include "support/random_seed.h"
#include "support/texts/cp437_texts.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

// Under AddressSanitizer, an allocation that cannot be had must come back as
// null, as it does without it, for the out-of-memory test below.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace tarnovik::engine::exact {
namespace {

using testing::RunChainDirectly;

mpz_class RandomBits(std::mt19937_64& random, std::size_t bits) {
  mpz_class x;
  for (std::size_t done = 0; done < bits; done += 64) {
    mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), 64);
    x += FromWord128(random());
  }
  mpz_fdiv_r_2exp(x.get_mpz_t(), x.get_mpz_t(), bits);
  return x;
}

// A node's P, M and W straight from their definitions.
struct Products {
  mpz_class p{1}, m{1}, w;
};
Products ProductsDirectly(const SeriesShape& shape, std::int64_t lo, std::int64_t hi) {
  Products r;
  for (std::int64_t i = lo; i < hi; ++i) {
    mpz_mul_ui(r.p.get_mpz_t(), r.p.get_mpz_t(), shape.PassDivisor(i));
    mpz_mul_ui(r.m.get_mpz_t(), r.m.get_mpz_t(), SeriesShape::PassFactor(i));
  }
  for (std::int64_t i = lo; i < hi; ++i) {
    mpz_class term(1);
    for (std::int64_t j = lo; j < i; ++j) mpz_mul_ui(term.get_mpz_t(), term.get_mpz_t(), SeriesShape::PassFactor(j));
    for (std::int64_t j = i; j < hi; ++j) mpz_mul_ui(term.get_mpz_t(), term.get_mpz_t(), shape.PassDivisor(j));
    mpz_add(r.w.get_mpz_t(), r.w.get_mpz_t(), term.get_mpz_t());
  }
  return r;
}

TEST(EulerTreeTest, NodesEqualDirectProducts) {
  const SeriesShape shape = SeriesShape::Of(400, 700);
  Workers workers(3);
  EulerTreeNode root(shape, 0, 300);
  root.Compute(workers);
  // The root, an inner node, a leaf, and a node whose halves differ in size.
  std::vector<EulerTreeNode*> nodes = {&root, &root.Left(), &root.Left().Left().Left(), &root.Right().Right()};
  for (EulerTreeNode* node : nodes) {
    const Products want = ProductsDirectly(shape, node->Lo(), node->Hi());
    EXPECT_EQ(mpz_cmp(node->P().get_mpz_t(), want.p.get_mpz_t()), 0) << node->Lo() << ".." << node->Hi();
    EXPECT_EQ(mpz_cmp(node->M().get_mpz_t(), want.m.get_mpz_t()), 0) << node->Lo() << ".." << node->Hi();
    EXPECT_EQ(mpz_cmp(node->W().get_mpz_t(), want.w.get_mpz_t()), 0) << node->Lo() << ".." << node->Hi();
    EXPECT_LE(node->LowBitsOfP(), BitLength(node->P()) - 1);
  }
}

// The recursion against pass-by-pass iteration, on random starts of every
// size relative to the run's P (far below, about equal, far above) and on
// random ranges, including ranges that cut through tree nodes.
TEST(EulerChainTest, RecursionEqualsDirectIteration) {
  std::mt19937_64 random(20240611);
  for (int round = 0; round < 60; ++round) {
    const auto terms = static_cast<std::int32_t>(2 + 2 * (random() % 5000));
    const SeriesShape shape = SeriesShape::Of(1000, terms);
    EulerTreeNode root(shape, 0, 3000);
    const auto lo = static_cast<std::int64_t>(random() % 1500);
    const auto hi = lo + static_cast<std::int64_t>(random() % 1500);
    const std::size_t bits = 1 + random() % 60000;
    const mpz_class x = RandomBits(random, bits);
    Workers workers(round % 2 == 0 ? 1 : 4);
    const ChainResult fast = RunChain(root, x, lo, hi, workers);
    const ChainResult slow = RunChainDirectly(shape, x, lo, hi);
    ASSERT_EQ(mpz_cmp(fast.last.get_mpz_t(), slow.last.get_mpz_t()), 0) << "bits " << bits << " passes " << lo << ".." << hi;
    ASSERT_EQ(mpz_cmp(fast.sum.get_mpz_t(), slow.sum.get_mpz_t()), 0) << "bits " << bits << " passes " << lo << ".." << hi;
  }
}

// A chain run in pieces that reuse one tree gives what one run gives.
TEST(EulerChainTest, PiecesOfOneTreeCompose) {
  const SeriesShape shape = SeriesShape::Of(2000, 3000);
  EulerTreeNode root(shape, 0, 5000);
  std::mt19937_64 random(7);
  const mpz_class x = RandomBits(random, 26000);
  Workers one(1);
  ChainResult a = RunChain(root, x, 0, 1234, one);
  ChainResult b = RunChain(root, a.last, 1234, 4321, one);
  mpz_add(b.sum.get_mpz_t(), b.sum.get_mpz_t(), a.sum.get_mpz_t());
  const ChainResult whole = RunChainDirectly(shape, x, 0, 4321);
  EXPECT_EQ(mpz_cmp(b.last.get_mpz_t(), whole.last.get_mpz_t()), 0);
  EXPECT_EQ(mpz_cmp(b.sum.get_mpz_t(), whole.sum.get_mpz_t()), 0);
}

TEST(DirectPhaseTest, EqualsTermByTermFloors) {
  for (std::int32_t top : {2, 3, 30, 800}) {
    for (std::int32_t terms : {-5, 1, 2, 3, 100, 2101, 6000}) {
      const SeriesShape shape = SeriesShape::Of(top, terms);
      const mpz_class n = PowerOfBase(top - 1);
      mpz_class want, q;
      for (std::int64_t k = 1; k <= shape.directPasses; ++k) {
        mpz_fdiv_q_ui(q.get_mpz_t(), n.get_mpz_t(), static_cast<unsigned long>(2 * k + 1));
        if (k % 2 == 0) mpz_add(want.get_mpz_t(), want.get_mpz_t(), q.get_mpz_t()); else mpz_sub(want.get_mpz_t(), want.get_mpz_t(), q.get_mpz_t());
      }
      Workers workers(4);
      const mpz_class got = DirectPhaseSum(shape, n, workers);
      EXPECT_EQ(mpz_cmp(got.get_mpz_t(), want.get_mpz_t()), 0) << "top " << top << " terms " << terms;
    }
  }
}

TEST(ResidueTest, PowersOfTheBaseModuloSmallDivisors) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t d = 2 + random() % (kMaxSmallModulus - 2);
    const std::uint64_t e = random() % 40000;
    const mpz_class base(kLimbBase), mod = FromWord128(d);
    mpz_class want;
    mpz_powm_ui(want.get_mpz_t(), base.get_mpz_t(), e, mod.get_mpz_t());
    ASSERT_EQ(SmallModulus(d).Power(kLimbBase, e), mpz_get_ui(want.get_mpz_t())) << d << " " << e;
  }
}

TEST(ResidueTest, FixedQuotientsModuloSmallDivisors) {
  std::mt19937_64 random(4);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
      {3, 0}, {3, 1}, {3, 2}, {kMaxSmallModulus - 1, kMaxSmallModulus - 2}, {kMaxSmallModulus - 1, 1}};
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t d = 2 + random() % (kMaxSmallModulus - 2);
    cases.emplace_back(d, random() % d);
    cases.emplace_back(d, d - 1);
  }
  for (const auto& [d, r] : cases)
    ASSERT_EQ(SmallModulus(d).FixedQuotient(r), static_cast<std::uint64_t>((static_cast<Word128>(r) << 64) / d))
        << d << " " << r;
}

// Limbs 1 to top of 4 * sum, as LimbsOfFourTimes leaves them.
std::vector<std::int16_t> FourTimes(const mpz_class& sum, std::int32_t top, Workers& workers) {
  LimbArray limbs(static_cast<std::int16_t>(top));
  LimbsOfFourTimes(sum, limbs, workers);
  return testing::SumLimbs(limbs);
}

TEST(LimbsTest, FourTimesSumModuloTheTop) {
  Workers workers(1);
  // 4 * 2500.0001 = 10000.0004: the carry out of limb 1 is dropped.
  mpz_class sum(25000001);
  EXPECT_EQ(FourTimes(sum, 2, workers), (std::vector<std::int16_t>{0, 4}));
  mpz_class small(7);
  EXPECT_EQ(FourTimes(small, 3, workers), (std::vector<std::int16_t>{0, 0, 28}));
  mpz_class big;
  mpz_set_str(big.get_mpz_t(), "78539816339744830961", 10);
  EXPECT_EQ(FourTimes(big, 6, workers), (std::vector<std::int16_t>{3, 1415, 9265, 3589, 7932, 3844}));
}

// A small addend's carries and borrows run through 9999 and 0000 limbs and
// out of limb 1, modulo B^top.
TEST(LimbsTest, AddingASmallNumberCarriesModuloTheTop) {
  struct Case {
    std::vector<std::int16_t> limbs;
    std::int64_t addend;
    std::vector<std::int16_t> want;
  };
  const Case cases[] = {
      {{0, 0, 28}, 4, {0, 0, 32}},
      {{0, 9999, 9999}, 1, {1, 0, 0}},
      {{1, 0, 0}, -1, {0, 9999, 9999}},
      {{3, 1415, 9265}, -19266, {3, 1413, 9999}},
      {{9999, 9999}, 3, {0, 2}},
      {{0, 0}, -1, {9999, 9999}},
      {{5, 1234}, std::int64_t{4} << 37, {5586, 5122}},
      {{0}, -20001, {9999}},
      {{7, 7}, 0, {7, 7}},
  };
  for (const Case& c : cases) {
    LimbArray limbs(static_cast<std::int16_t>(c.limbs.size()));
    for (std::size_t j = 0; j < c.limbs.size(); ++j) limbs[static_cast<std::int32_t>(j + 1)] = c.limbs[j];
    AddToLimbs(limbs, c.addend);
    EXPECT_EQ(testing::SumLimbs(limbs), c.want) << "addend " << c.addend;
  }
}

// Large values are converted by halves: every limb where the halves meet,
// runs of zero and of 9999 limbs across them, and the largest top.
TEST(LimbsTest, ConversionByHalvesEqualsOneConversion) {
  std::mt19937_64 random(testing::TestSeed());
  gmp_randclass gmpRandom(gmp_randinit_default);
  gmpRandom.seed(static_cast<unsigned long>(random() >> 40));
  for (const std::int32_t top : {1024, 1025, 2048, 2049, 3001, 32766}) {
    const mpz_class limit = PowerOfBase(top);
    const mpz_class values[] = {
        gmpRandom.get_z_range(limit), limit - 1, PowerOfBase(top - 1), PowerOfBase(top / 2) - 1,
        PowerOfBase(top - 1) * 7 + PowerOfBase(top / 3), mpz_class(0)};
    for (const mpz_class& x : values) {
      // 4 * sum = x: sum = x / 4 for a multiple of 4.
      const mpz_class sum = x / 4;
      const mpz_class fourTimes = sum * 4;
      std::string digits = fourTimes == 0 ? std::string() : fourTimes.get_str(10);
      digits.insert(0, 4 * static_cast<std::size_t>(top) - digits.size(), '0');
      std::vector<std::int16_t> want(static_cast<std::size_t>(top));
      for (std::size_t j = 0; j < want.size(); ++j) want[j] = static_cast<std::int16_t>(std::stoi(digits.substr(4 * j, 4)));
      for (int threads : {1, 4}) {
        Workers workers(threads);
        EXPECT_EQ(FourTimes(sum, top, workers), want) << top << " limbs, " << threads << " threads";
      }
    }
  }
}

// Where the scan's comparisons come closest. A margin far wider than the
// proven error makes the exact engine ask for exact terms at many passes; the
// result must not change.
TEST(PassCountTest, WideMarginForcesExactComparisons) {
  std::mt19937 random(11);
  for (int i = 0; i < 40; ++i) {
    const std::int32_t digits = std::uniform_int_distribution<std::int32_t>(0, 6000)(random);
    const testing::StepByStepState want = testing::EvaluateStepByStep(digits);
    Probe wide;
    wide.scanMargin = 0.3;
    const testing::ScopedProbe probe(wide);
    if (digits >= 100) {
      const SeriesShape shape = SeriesShape::Of(want.TopLimb, want.Terms);
      mpz_class x = PowerOfBase(want.TopLimb - 1);
      mpz_fdiv_q_ui(x.get_mpz_t(), x.get_mpz_t(), 2 * static_cast<unsigned long>(shape.eulerDivisor));
      ASSERT_EQ(PassScanner(shape, wide.scanMargin).Scan(0, x, 2).stop, PassScan::Stop::Undecided) << digits;
    }
    testing::ExpectSameOutcome(testing::RunExact(want.TopLimb, want.Terms), want,
                      "digits " + std::to_string(digits) + ", margin 0.3");
  }
}

TEST(PassCountTest, RefusesMarginsBelowTheProvenError) {
  const SeriesShape shape = SeriesShape::Of(100, 200);
  EXPECT_THROW(PassScanner(shape, 1e-15), std::invalid_argument);
  EXPECT_NO_THROW(PassScanner(shape, 1e-9));
}

// The counts among 0 to 20000 whose scan comes closest to a power of the base
// all pass, and the closest gap stays far above the proven error.
TEST(PassCountTest, ClosestComparisonsAmongManyCounts) {
  std::vector<std::pair<double, std::int32_t>> gaps;
  for (std::int32_t digits = 40; digits <= 20000; digits += 7) {
    const SizingResult sizes = ComputeSizes(digits);
    gaps.emplace_back(testing::ClosestScanGap(SeriesShape::Of(sizes.sizes.TopLimb, sizes.sizes.Terms)), digits);
  }
  std::sort(gaps.begin(), gaps.end());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("gap " + std::to_string(static_cast<double>(gaps[static_cast<std::size_t>(i)].first)));
    EXPECT_GT(gaps[static_cast<std::size_t>(i)].first, 0);
    testing::ExpectEnginesMatch(gaps[static_cast<std::size_t>(i)].second);
  }
}

// The exact tail against big-integer passes.
TEST(PassTailTest, Matchesmpz_classPasses) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 200; ++i) {
    const SeriesShape shape = SeriesShape::Of(static_cast<std::int32_t>(3 + random() % 30), 2 + 2 * (random() % 500));
    const auto start = static_cast<std::int64_t>(random() % 100);
    const auto startLimb = static_cast<std::int32_t>(std::max<std::int64_t>(2, shape.top - 1 - static_cast<std::int64_t>(random() % 8)));
    const mpz_class x = RandomBits(random, 1 + random() % kTailBits);
    const PassTail tail = RunPassTail(shape, start, ToWord128(x), startLimb);
    mpz_class t = x, sum, power;
    std::int32_t s = startLimb;
    std::int64_t pass = start;
    while (s != shape.top) {
      mpz_add(sum.get_mpz_t(), sum.get_mpz_t(), t.get_mpz_t());
      mpz_fdiv_q_ui(t.get_mpz_t(), t.get_mpz_t(), shape.PassDivisor(pass));
      mpz_mul_ui(t.get_mpz_t(), t.get_mpz_t(), SeriesShape::PassFactor(pass));
      if (t < PowerOfBase(shape.top - s)) ++s;
      ++pass;
    }
    ASSERT_EQ(tail.passes, pass);
    ASSERT_EQ(tail.lastTerm, LowUint64(t));
    ASSERT_EQ(mpz_cmp(FromWord128(tail.sum).get_mpz_t(), sum.get_mpz_t()), 0);
  }
}

// An allocation GMP cannot get ends the run with the out-of-memory report and
// exit status 0, never with an abort. With no console installed the report
// goes out in code page 437.
TEST(BignumMemoryDeathTest, FailedAllocationReportsOutOfMemory) {
  InstallBignumMemoryHandler();
  void* (*allocate)(std::size_t) = nullptr;
  mp_get_memory_functions(&allocate, nullptr, nullptr);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        allocate(static_cast<std::size_t>(-1) / 2);
      },
      ::testing::ExitedWithCode(0),
      testing::Cp437(testing::ReportLine(testing::expected::outOfMemory, "1C3A:0236")));
}

}  // namespace
}  // namespace tarnovik::engine::exact
