#include "pi/engines/exact/direct_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bignum/limb_array.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/integers/small_modulus.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine::exact {
namespace {

// With d_k = 2k+1 and r_k = N mod d_k, floor(N/d_k) = (N - r_k) / d_k, so for
// a block of k the sum of (-1)^k floor(N/d_k) is (N*A - R) / Q, where
// Q = prod d_k, A/Q = sum (-1)^k / d_k and R/Q = sum (-1)^k r_k / d_k. The
// division is exact because the sum is an integer. Q, A and R of a block come
// from its halves by binary splitting:
//   Q = Q_L Q_R,  A = A_L Q_R + A_R Q_L,  R = R_L Q_R + R_R Q_L.
struct Fractions {
  mpz_class q{1}, a, r;
};

void SplitLeaf(std::int64_t first, std::int64_t last, std::uint64_t exponent, Fractions& out) {
  // Appending one term (d, s, s*r) to (Q, A, R) gives (Q d, A d + s Q, R d + s r Q).
  // d < kPassDivisorLimit and r < d: both fit an unsigned long of any width.
  for (std::int64_t k = first; k < last; ++k) {
    const auto d = static_cast<unsigned long>(2 * k + 1);
    const auto residue = static_cast<unsigned long>(SmallModulus(d).Power(kLimbBase, exponent));
    const bool negative = (k % 2) != 0;
    mpz_mul_ui(out.a.get_mpz_t(), out.a.get_mpz_t(), d);
    mpz_mul_ui(out.r.get_mpz_t(), out.r.get_mpz_t(), d);
    if (negative) {
      mpz_sub(out.a.get_mpz_t(), out.a.get_mpz_t(), out.q.get_mpz_t());
      mpz_submul_ui(out.r.get_mpz_t(), out.q.get_mpz_t(), residue);
    } else {
      mpz_add(out.a.get_mpz_t(), out.a.get_mpz_t(), out.q.get_mpz_t());
      mpz_addmul_ui(out.r.get_mpz_t(), out.q.get_mpz_t(), residue);
    }
    mpz_mul_ui(out.q.get_mpz_t(), out.q.get_mpz_t(), d);
  }
}

void Split(std::int64_t first, std::int64_t last, std::uint64_t exponent, Workers& workers,
           Fractions& out) {
  if (last - first <= kDirectLeafTerms) {
    SplitLeaf(first, last, exponent, out);
    return;
  }
  const std::int64_t mid = first + (last - first) / 2;
  Fractions right;
  const bool big = last - first >= kParallelDirectTerms;
  workers.Invoke(big, [&] { Split(first, mid, exponent, workers, out); },
      [&] { Split(mid, last, exponent, workers, right); });
  workers.Invoke(big, [&] { out.a = out.a * right.q + right.a * out.q; },
      [&] { out.r = out.r * right.q + right.r * out.q; });
  out.q *= right.q;
}

// One block's exact share of the sum.
mpz_class BlockSum(std::int64_t first, std::int64_t last, const mpz_class& n, std::uint64_t exponent,
                   Workers& workers) {
  Fractions f;
  Split(first, last, exponent, workers, f);
  mpz_class sum = n * f.a - f.r;
  mpz_divexact(sum.get_mpz_t(), sum.get_mpz_t(), f.q.get_mpz_t());
  return sum;
}

}  // namespace

mpz_class DirectPhaseSum(const SeriesShape& shape, const mpz_class& n, Workers& workers) {
  mpz_class total;
  const std::int64_t terms = shape.directPasses;
  if (terms == 0) return total;
  const auto exponent = static_cast<std::uint64_t>(shape.top - 1);

  // Blocks whose Q is about as long as N: the quotient of each block is then
  // as long as its divisor, and blocks are independent.
  const double bitsPerTerm = std::log2(static_cast<double>(2 * terms + 1));
  const auto blockTerms = std::max<std::int64_t>(
      kDirectBlockTerms, static_cast<std::int64_t>(static_cast<double>(BitLength(n)) / bitsPerTerm));
  std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
  for (std::int64_t first = 1; first <= terms; first += blockTerms)
    blocks.emplace_back(first, std::min(terms + 1, first + blockTerms));

  std::vector<mpz_class> sums(blocks.size());
  workers.For(static_cast<std::int64_t>(blocks.size()), [&](std::int64_t b) {
    const auto k = static_cast<std::size_t>(b);
    sums[k] = BlockSum(blocks[k].first, blocks[k].second, n, exponent, workers);
  });
  for (const mpz_class& s : sums) total += s;
  return total;
}

}  // namespace tarnovik::engine::exact
