#include "pi/engines/checked/chudnovsky.h"

#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine::checked {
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
//
// Every factor of a leaf goes through an _ui call, so each must fit 32 bits
// whatever the width of unsigned long: k stays below 2^14, and 640320^3 / 24,
// which does not fit, is multiplied in as its factors
// 2^15 * 13687875 * 24389 (13687875 = 3^2 5^3 23^3, 24389 = 29^3).
struct Run {
  mpz_class p, q, t;
};

constexpr unsigned long kA = 13591409;
constexpr unsigned long kB = 545140134;

// A run of a few terms, one term at a time: [a, k) joined with the single
// term k, whose p, q and t are p(k), q(k) and a(k) p(k) with
// a(k) = 13591409 + 545140134 k, gives P p(k), Q q(k) and
// T q(k) + (-1)^k P p(k) a(k): the integers the splitting gives, as joining
// runs is associative. Room is made at once for the whole run (p(k) < 2^49,
// q(k) < 2^96, a(k) < 2^44), so that the values do not grow a limb at a time.
void Leaf(std::int64_t a, std::int64_t b, Run& out) {
  const auto terms = static_cast<mp_bitcnt_t>(b - a);
  mpz_realloc2(out.p.get_mpz_t(), 49 * terms + GMP_NUMB_BITS);
  mpz_realloc2(out.q.get_mpz_t(), 96 * terms + GMP_NUMB_BITS);
  mpz_realloc2(out.t.get_mpz_t(), (96 + 49) * terms + 64 + GMP_NUMB_BITS);
  mpz_class term;
  mpz_realloc2(term.get_mpz_t(), 49 * terms + 64 + GMP_NUMB_BITS);
  out.p = 1;
  out.q = 1;
  out.t = 0;
  for (std::int64_t j = a; j < b; ++j) {
    const auto k = static_cast<unsigned long>(j);
    if (k > 0) {
      out.p *= 6 * k - 5;
      out.p *= 2 * k - 1;
      out.p *= 6 * k - 1;
      for (mpz_class* x : {&out.q, &out.t}) {
        *x *= k;
        *x *= k;
        *x *= k;
        *x *= 13687875ul;
        *x *= 24389ul;
        mpz_mul_2exp(x->get_mpz_t(), x->get_mpz_t(), 15);
      }
    }
    term = out.p * k;
    term *= kB;
    mpz_addmul_ui(term.get_mpz_t(), out.p.get_mpz_t(), kA);
    if (k % 2 == 1)
      out.t -= term;
    else
      out.t += term;
  }
}

// needP: whether the caller uses P of this run; the top and the right edge do not.
void Split(std::int64_t a, std::int64_t b, bool needP, Workers& workers, Run& out) {
  if (b - a <= kSeriesLeafTerms) {
    Leaf(a, b, out);
    return;
  }
  const std::int64_t mid = a + (b - a) / 2;
  Run right;
  const bool big = b - a >= kParallelSeriesTerms;
  workers.Invoke(big, [&] { Split(a, mid, true, workers, out); }, [&] { Split(mid, b, needP, workers, right); });
  mpz_class u;
  workers.Invoke(big,
      [&] {
        out.t *= right.q;
        u = out.p * right.t;
      },
      [&] { out.q *= right.q; });
  out.t += u;
  if (needP) out.p *= right.p;
}

}  // namespace

// With N = B^(top-1) of nb bits and precision bits = nb + 64, let
// S = floor(sqrt(10005) 2^bits), and let T/Q be the sum of n terms, of
// relative error delta_t. The result
//   Z = floor(106720 * S * N * Q / (T * 2^(bits - 64)))
// estimates N (pi/4) 2^64 = 106720 sqrt(10005) N 2^64 / (sum of all t_k).
// S errs by a relative 2^-bits / 100 at most, so
//   |Z - N (pi/4) 2^64| <= 2^(nb+64) (2^-bits / 100 + 2 delta_t) + 1 < 2
// once delta_t < 2^-(nb + 68), which (nb + 68 - 41) / 46 + 2 terms give
// already; the code takes (nb + 68) / 46 + 2, a term or so to spare.
mpz_class QuarterPiTimesPowerOfBase(std::int32_t top, Workers& workers) {
  const auto exponent = static_cast<unsigned long>(top - 1);
  // N = 5^(4e) 2^(4e): its power of five, and its length from it.
  mpz_class five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, 4 * exponent);
  const std::size_t nb = BitLength(five) + 4 * exponent;
  constexpr std::size_t kGuardBits = 64;    // precision beyond N's
  constexpr std::size_t kBitsPerTerm = 46;  // each term after the first, at least
  const std::size_t bits = nb + kGuardBits;
  const auto terms = static_cast<std::int64_t>((nb + kGuardBits + 4) / kBitsPerTerm + 2);

  Run run;
  mpz_class root;
  workers.Invoke(nb > kParallelRootBits, [&] { Split(0, terms, false, workers, run); },
      [&] {
        root = 10005;
        mpz_mul_2exp(root.get_mpz_t(), root.get_mpz_t(), 2 * bits);
        mpz_sqrt(root.get_mpz_t(), root.get_mpz_t());
      });

  // Only the top k = bits + 64 bits of Q, of T and of S Q reach the result:
  // cutting each to k bits lowers it by a relative 2^-(k-1) at most, which
  // moves Z by less than 2^(nb+64) * 3 * 2^-(k-1) < 2^-60, and the bound of 2
  // still holds. What is cut off is kept as a power of two beside the value.
  const std::size_t k = bits + 64;
  auto cut = [k](mpz_class& x) -> std::int64_t {
    const std::size_t b = BitLength(x);
    if (b <= k) return 0;
    mpz_tdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), b - k);
    return static_cast<std::int64_t>(b - k);
  };
  std::int64_t shift = cut(run.q) - cut(run.t);
  mpz_class z = root * run.q;
  shift += cut(z);
  // N's power of two joins the shift.
  z *= five;
  z *= 106720;
  // Z = floor(z 2^shift 2^(4e) / (T 2^(bits-64))), bits - 64 = nb; a floor
  // before the division by T changes nothing.
  shift += static_cast<std::int64_t>(4 * exponent) - static_cast<std::int64_t>(nb);
  if (shift >= 0)
    mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  else
    mpz_fdiv_q_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
  mpz_fdiv_q(z.get_mpz_t(), z.get_mpz_t(), run.t.get_mpz_t());
  return z;
}

}  // namespace tarnovik::engine::checked
