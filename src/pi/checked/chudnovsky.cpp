#include "pi/checked/chudnovsky.h"

#include <algorithm>

#include "pi/common/series_shape.h"
#include "pi/common/thresholds.h"

namespace tarnovik {
namespace {

// The Chudnovsky series
//   426880 sqrt(10005) / pi = sum_k t_k,
//   t_k = (-1)^k (6k)! (13591409 + 545140134 k) / ((3k)! (k!)^3 640320^(3k)),
// summed by binary splitting: with p(k) = (6k-5)(2k-1)(6k-1) and
// q(k) = k^3 640320^3 / 24 (p(0) = q(0) = 1), a run [a, b) of terms has
//   P = prod p,  Q = prod q,  T = Q * sum_{k in [a,b)} t_k / (prod_{j<a} p/q),
// and for halves L, R:  P = P_L P_R,  Q = Q_L Q_R,  T = T_L Q_R + P_L T_R.
// The sum of the first n terms is T(0,n) / Q(0,n).
//
// The terms alternate and shrink: |t_{k+1} / t_k| =
// (6k+1)(2k+1)(6k+5) / ((k+1)^3 640320^3 / 24) * a(k+1)/a(k), with
// (6k+1)(2k+1)(6k+5) < 72 (k+1)^3 and a(k+1)/a(k) <= 42, so the ratio is below
// 72 * 24 * 42 / 640320^3 < 2^-41 for k = 0 and, as a(k+1)/a(k) <= 2 after
// that, below 2^-46 for every later k. After n terms the relative error of
// the sum is thus below 2^-(41 + 46 (n - 1)).
struct Run {
  BigInteger p, q, t;
};

constexpr unsigned long kA = 13591409;
constexpr unsigned long kB = 545140134;
constexpr unsigned long kC3Over24 = 10939058860032000UL;  // 640320^3 / 24

// needP: whether the caller uses P of this run; the top and the right edge do not.
void Split(std::int64_t a, std::int64_t b, bool needP, ThreadBudget* budget, Run& out) {
  if (b - a == 1) {
    if (a == 0) {
      mpz_set_ui(out.p.get(), 1);
      mpz_set_ui(out.q.get(), 1);
    } else {
      const auto k = static_cast<unsigned long>(a);
      mpz_set_ui(out.p.get(), 6 * k - 5);
      mpz_mul_ui(out.p.get(), out.p.get(), 2 * k - 1);
      mpz_mul_ui(out.p.get(), out.p.get(), 6 * k - 1);
      mpz_set_ui(out.q.get(), k);
      mpz_mul_ui(out.q.get(), out.q.get(), k);
      mpz_mul_ui(out.q.get(), out.q.get(), k);
      mpz_mul_ui(out.q.get(), out.q.get(), kC3Over24);
    }
    mpz_set_ui(out.t.get(), kB);
    mpz_mul_ui(out.t.get(), out.t.get(), static_cast<unsigned long>(a));
    mpz_add_ui(out.t.get(), out.t.get(), kA);
    mpz_mul(out.t.get(), out.t.get(), out.p.get());
    if (a % 2 == 1) mpz_neg(out.t.get(), out.t.get());
    return;
  }
  const std::int64_t mid = a + (b - a) / 2;
  Run right;
  const bool big = b - a >= kParallelSeriesTerms;
  RunBoth(
      budget, big, [&] { Split(a, mid, true, budget, out); }, [&] { Split(mid, b, needP, budget, right); });
  BigInteger u;
  RunBoth(
      budget, big,
      [&] {
        mpz_mul(out.t.get(), out.t.get(), right.q.get());
        mpz_mul(u.get(), out.p.get(), right.t.get());
      },
      [&] { mpz_mul(out.q.get(), out.q.get(), right.q.get()); });
  mpz_add(out.t.get(), out.t.get(), u.get());
  if (needP) mpz_mul(out.p.get(), out.p.get(), right.p.get());
}

}  // namespace

// With N = B^(top-1) of nb bits and precision bits = nb + 64, let
// S = floor(sqrt(10005) 2^bits), and let T/Q be the sum of n terms, of
// relative error delta_t. The result
//   Z = floor(106720 * S * N * Q / (T * 2^(bits - 64)))
// estimates N (pi/4) 2^64 = 106720 sqrt(10005) N 2^64 / (sum of all t_k).
// S errs by a relative 2^-bits / 100 at most, so
//   |Z - N (pi/4) 2^64| <= 2^(nb+64) (2^-bits / 100 + 2 delta_t) + 1 < 2
// once delta_t < 2^-(nb + 68), which n = (nb + 68 - 41) / 46 + 2 terms give.
BigInteger QuarterPiTimesPowerOfBase(std::int32_t top, ThreadBudget* budget) {
  const auto exponent = static_cast<unsigned long>(top - 1);
  BigInteger n;
  mpz_ui_pow_ui(n.get(), kLimbBase, exponent);
  const std::size_t nb = n.Bits();
  const std::size_t bits = nb + 64;
  const auto terms = static_cast<std::int64_t>((nb + 68) / 46 + 2);

  Run run;
  BigInteger root;
  RunBoth(
      budget, nb > kParallelRootBits, [&] { Split(0, terms, false, budget, run); },
      [&] {
        mpz_set_ui(root.get(), 10005);
        mpz_mul_2exp(root.get(), root.get(), 2 * bits);
        mpz_sqrt(root.get(), root.get());
      });

  // N = 5^(4e) 2^(4e): the power of two joins the shift.
  BigInteger five;
  mpz_ui_pow_ui(five.get(), 5, 4 * exponent);
  BigInteger z;
  mpz_mul(z.get(), root.get(), run.q.get());
  mpz_mul(z.get(), z.get(), five.get());
  mpz_mul_ui(z.get(), z.get(), 106720);
  // floor(z 2^(4e) / (T 2^(bits-64))) = floor(floor(z / 2^(nb - 4e)) / T), nb >= 4e.
  mpz_fdiv_q_2exp(z.get(), z.get(), nb - 4 * exponent);
  mpz_fdiv_q(z.get(), z.get(), run.t.get());
  return z;
}

}  // namespace tarnovik
