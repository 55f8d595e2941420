#include "pi/exact/direct_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pi/common/small_modulus.h"
#include "pi/common/thresholds.h"

namespace tarnovik {
namespace {

// With d_k = 2k+1 and r_k = N mod d_k, floor(N/d_k) = (N - r_k) / d_k, so for
// a block of k the sum of (-1)^k floor(N/d_k) is (N*A - R) / Q, where
// Q = prod d_k, A/Q = sum (-1)^k / d_k and R/Q = sum (-1)^k r_k / d_k. The
// division is exact because the sum is an integer. Q, A and R of a block come
// from its halves by binary splitting:
//   Q = Q_L Q_R,  A = A_L Q_R + A_R Q_L,  R = R_L Q_R + R_R Q_L.
struct Fractions {
  BigInteger q{1}, a, r;
};

void SplitLeaf(std::int64_t first, std::int64_t last, std::uint64_t exponent, Fractions& out) {
  // Appending one term (d, s, s*r) to (Q, A, R) gives (Q d, A d + s Q, R d + s r Q).
  for (std::int64_t k = first; k < last; ++k) {
    const auto d = static_cast<std::uint64_t>(2 * k + 1);
    const std::uint64_t residue = SmallModulus(d).Power(kLimbBase, exponent);
    const bool negative = (k % 2) != 0;
    mpz_mul_ui(out.a.get(), out.a.get(), d);
    mpz_mul_ui(out.r.get(), out.r.get(), d);
    if (negative) {
      mpz_sub(out.a.get(), out.a.get(), out.q.get());
      mpz_submul_ui(out.r.get(), out.q.get(), residue);
    } else {
      mpz_add(out.a.get(), out.a.get(), out.q.get());
      mpz_addmul_ui(out.r.get(), out.q.get(), residue);
    }
    mpz_mul_ui(out.q.get(), out.q.get(), d);
  }
}

void Split(std::int64_t first, std::int64_t last, std::uint64_t exponent, ThreadBudget* budget,
           Fractions& out) {
  if (last - first <= kDirectLeafTerms) {
    SplitLeaf(first, last, exponent, out);
    return;
  }
  const std::int64_t mid = first + (last - first) / 2;
  Fractions right;
  RunBoth(
      budget, last - first >= kParallelDirectTerms, [&] { Split(first, mid, exponent, budget, out); },
      [&] { Split(mid, last, exponent, budget, right); });
  BigInteger t;
  RunBoth(
      budget, last - first >= kParallelDirectTerms,
      [&] {
        mpz_mul(out.a.get(), out.a.get(), right.q.get());
        mpz_mul(t.get(), right.a.get(), out.q.get());
        mpz_add(out.a.get(), out.a.get(), t.get());
      },
      [&] {
        mpz_mul(out.r.get(), out.r.get(), right.q.get());
        mpz_mul(right.r.get(), right.r.get(), out.q.get());
        mpz_add(out.r.get(), out.r.get(), right.r.get());
      });
  mpz_mul(out.q.get(), out.q.get(), right.q.get());
}

// One block's exact share of the sum.
BigInteger BlockSum(std::int64_t first, std::int64_t last, const BigInteger& n, std::uint64_t exponent,
                    ThreadBudget* budget) {
  Fractions f;
  Split(first, last, exponent, budget, f);
  BigInteger sum;
  mpz_mul(sum.get(), n.get(), f.a.get());
  mpz_sub(sum.get(), sum.get(), f.r.get());
  mpz_divexact(sum.get(), sum.get(), f.q.get());
  return sum;
}

}  // namespace

BigInteger DirectPhaseSum(const SeriesShape& shape, const BigInteger& n, ThreadBudget* budget) {
  BigInteger total;
  const std::int64_t terms = shape.directPasses;
  if (terms == 0) return total;
  const auto exponent = static_cast<std::uint64_t>(shape.top - 1);

  // Blocks whose Q is about as long as N: the quotient of each block is then
  // as long as its divisor, and blocks are independent.
  const double bitsPerTerm = std::log2(static_cast<double>(2 * terms + 1));
  const auto blockTerms = std::max<std::int64_t>(
      kDirectBlockTerms, static_cast<std::int64_t>(static_cast<double>(n.Bits()) / bitsPerTerm));
  std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
  for (std::int64_t first = 1; first <= terms; first += blockTerms)
    blocks.emplace_back(first, std::min(terms + 1, first + blockTerms));

  std::vector<BigInteger> sums(blocks.size());
  // Blocks pair up recursively so that free threads take whole blocks.
  auto run = [&](auto&& self, std::size_t lo, std::size_t hi) -> void {
    if (hi - lo == 1) {
      sums[lo] = BlockSum(blocks[lo].first, blocks[lo].second, n, exponent, budget);
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    RunBoth(budget, true, [&] { self(self, lo, mid); }, [&] { self(self, mid, hi); });
  };
  run(run, 0, blocks.size());
  for (const BigInteger& s : sums) mpz_add(total.get(), total.get(), s.get());
  return total;
}

}  // namespace tarnovik
