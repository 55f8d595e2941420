// Products split across threads equal GMP's own, whatever the shapes of the
// factors: both halves of the split even or odd, a factor just short of
// half the other (where the split changes form), limbs all ones (the
// longest carries), signs, and factors without their lowest limbs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <thread>
#include <vector>

#include "pi/engines/support/tuning.h"
#include "pi/engines/support/parallel/multiply.h"
#include "support/random_seed.h"

namespace tarnovik::engine {
namespace {

mpz_class RandomOfLimbs(std::size_t limbs, std::mt19937_64& random, bool allOnes) {
  mpz_class x;
  mp_limb_t* p = mpz_limbs_write(x.get_mpz_t(), static_cast<mp_size_t>(limbs));
  for (std::size_t i = 0; i < limbs; ++i) p[i] = allOnes ? ~mp_limb_t{0} : static_cast<mp_limb_t>(random());
  p[limbs - 1] |= mp_limb_t{1};  // the top limb is not zero
  mpz_limbs_finish(x.get_mpz_t(), static_cast<mp_size_t>(limbs));
  return x;
}

TEST(ParallelMultiplyTest, EqualsGmpForEveryShape) {
  constexpr std::size_t k = kParallelProductLimbs;
  struct Shape {
    std::size_t an, bn;
  };
  const Shape shapes[] = {
      {k, k},               // the smallest split
      {k + 1, k},           // halves of unequal length
      {2 * k + 7, 2 * k},   // both factors split, then their thirds again
      {2 * k - 1, k},       // the long factor's halves by the short one
      {2 * k - 2, k},       // just above: both factors split
      {9 * k + 3, k + 5},   // very long by short
      {k, k - 1},           // below the size that splits
  };
  const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  Workers workers(threads);
  std::mt19937_64 random(testing::TestSeed());
  for (const Shape& shape : shapes) {
    for (bool allOnes : {false, true}) {
      const mpz_class a = RandomOfLimbs(shape.an, random, allOnes);
      const mpz_class b = RandomOfLimbs(shape.bn, random, allOnes);
      const mpz_class want = a * b;
      for (double idle : {0.0, 2.0, 9.0, 64.0}) {
        SCOPED_TRACE(::testing::Message() << shape.an << " by " << shape.bn << " limbs, all ones " << allOnes
                                        << ", idle threads " << idle);
        mpz_class got;
        workers.Run([&] { Multiply(got, a, b, workers, idle); });
        EXPECT_EQ(got, want);
        workers.Run([&] { Multiply(got, b, -a, workers, idle); });
        EXPECT_EQ(got, -want);
        // Without the lowest limbs of each factor.
        const mpz_class aTop = a >> (3 * GMP_NUMB_BITS), bTop = b >> GMP_NUMB_BITS;
        workers.Run([&] { Multiply(got, a, b, workers, idle, 3, 1); });
        EXPECT_EQ(got, aTop * bTop);

        std::vector<mp_limb_t> limbs(shape.an + shape.bn);
        workers.Run([&] {
          MultiplyLimbs(limbs.data(), mpz_limbs_read(b.get_mpz_t()), shape.bn, mpz_limbs_read(a.get_mpz_t()),
                        shape.an, workers, idle);
        });
        mpz_class fromLimbs;
        mpz_import(fromLimbs.get_mpz_t(), limbs.size(), -1, sizeof(mp_limb_t), 0, GMP_NAIL_BITS, limbs.data());
        EXPECT_EQ(fromLimbs, want);
      }
    }
  }
}

TEST(ParallelMultiplyTest, OperandMayBeTheResult) {
  constexpr std::size_t k = kParallelProductLimbs;
  Workers workers(4);
  std::mt19937_64 random(testing::TestSeed());
  mpz_class a = RandomOfLimbs(2 * k, random, false);
  const mpz_class b = RandomOfLimbs(2 * k + 1, random, false);
  const mpz_class want = a * b;
  workers.Run([&] { Multiply(a, a, b, workers, 8.0); });
  EXPECT_EQ(a, want);
}

}  // namespace
}  // namespace tarnovik::engine
