#include "reference_evaluation.h"

#include <gmp.h>

#include <stdexcept>

namespace tarnovik::testing_reference {
namespace {

// A number held in limbs 1 to top is the integer sum of limb(j) * B^(top - j).
// Limbs start to top of it are the integer x mod B^(top - start + 1).
struct Big {
  mpz_t v;
  Big() { mpz_init(v); }
  ~Big() { mpz_clear(v); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
};

void PowerOfBase(mpz_t out, long exponent) { mpz_ui_pow_ui(out, 10000, static_cast<unsigned long>(exponent)); }

}  // namespace

ReferenceResult EvaluateExactly(std::int32_t top, std::int32_t terms) {
  Big n, sum, term, low, high, limb, modulus, rangeModulus, limbModulus;
  PowerOfBase(n.v, top - 1);  // the value 1

  // Direct phase: Sum = N + sum of sign * floor(N / d).
  mpz_set(sum.v, n.v);
  long divisor = 3;
  int sign = -1;
  for (std::int32_t step = 1; step <= terms - 1; ++step) {
    mpz_tdiv_q_ui(term.v, n.v, static_cast<unsigned long>(divisor));
    if (sign == 1) mpz_add(sum.v, sum.v, term.v); else mpz_sub(sum.v, sum.v, term.v);
    divisor += 2;
    sign = -sign;
  }

  // Euler phase, with the limb range [start, top] of Term worked on as the
  // low part modulo B^(top - start + 1), the limbs above it left alone.
  std::int32_t start = 2;
  std::int32_t step = 1;
  mpz_tdiv_q_ui(term.v, n.v, static_cast<unsigned long>(2 * divisor));
  PowerOfBase(rangeModulus.v, top - start + 1);  // limbs start to top
  PowerOfBase(limbModulus.v, top - start);       // the limbs below start
  while (start != top) {
    divisor += 2;
    if (sign == 1) mpz_add(sum.v, sum.v, term.v); else mpz_sub(sum.v, sum.v, term.v);
    mpz_tdiv_r(low.v, term.v, rangeModulus.v);
    mpz_sub(high.v, term.v, low.v);
    mpz_tdiv_q_ui(low.v, low.v, static_cast<unsigned long>(divisor));
    mpz_mul_si(low.v, low.v, step);
    mpz_tdiv_r(low.v, low.v, rangeModulus.v);  // the carry out of limb start is dropped
    mpz_add(term.v, high.v, low.v);
    mpz_tdiv_q(limb.v, term.v, limbModulus.v);
    if (mpz_divisible_ui_p(limb.v, 10000)) {  // limb start of Term is 0
      ++start;
      mpz_swap(rangeModulus.v, limbModulus.v);
      mpz_tdiv_q_ui(limbModulus.v, rangeModulus.v, 10000);
    }
    ++step;
  }
  if (sign == 1) mpz_add(sum.v, sum.v, term.v); else mpz_sub(sum.v, sum.v, term.v);

  // Times 4 over limbs 1 to top, the carry out of limb 1 dropped.
  mpz_mul_ui(sum.v, sum.v, 4);
  if (mpz_sgn(sum.v) < 0) throw std::runtime_error("negative sum");
  PowerOfBase(modulus.v, top);
  mpz_tdiv_r(sum.v, sum.v, modulus.v);

  ReferenceResult result{std::vector<int>(static_cast<size_t>(top)), step - 1, static_cast<std::int32_t>(divisor)};
  for (std::int32_t j = top; j >= 1; --j)
    result.limbs[static_cast<size_t>(j - 1)] = static_cast<int>(mpz_tdiv_q_ui(sum.v, sum.v, 10000));
  return result;
}

}  // namespace tarnovik::testing_reference
