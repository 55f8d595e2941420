#include "support/pi/exact_reference.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/pi/step_by_step.h"

namespace tarnovik::testing {
namespace {

// A number held in limbs 1 to top is the integer sum of limb(j) * B^(top - j).
// Limbs start to top of it are the integer x mod B^(top - start + 1).
mpz_class PowerOfBase(long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10000, static_cast<unsigned long>(exponent));
  return power;
}

void AddSigned(mpz_class& sum, const mpz_class& term, int sign) {
  if (sign == 1) sum += term; else sum -= term;
}

}  // namespace

ExactReference EvaluateExactReference(std::int32_t top, std::int32_t terms) {
  const mpz_class n = PowerOfBase(top - 1);  // the value 1

  // Direct phase: Sum = N + sum of sign * floor(N / d).
  mpz_class sum = n, term;
  long divisor = 3;
  int sign = -1;
  for (std::int32_t step = 1; step <= terms - 1; ++step) {
    mpz_tdiv_q_ui(term.get_mpz_t(), n.get_mpz_t(), static_cast<unsigned long>(divisor));
    AddSigned(sum, term, sign);
    divisor += 2;
    sign = -sign;
  }

  // Euler phase, with the limb range [start, top] of Term worked on as the
  // low part modulo B^(top - start + 1), the limbs above it left alone.
  std::int32_t start = 2;
  std::int32_t step = 1;
  mpz_tdiv_q_ui(term.get_mpz_t(), n.get_mpz_t(), static_cast<unsigned long>(2 * divisor));
  mpz_class rangeModulus = PowerOfBase(top - start + 1);  // limbs start to top
  mpz_class limbModulus = PowerOfBase(top - start);       // the limbs below start
  mpz_class low, high, limb;
  while (start != top) {
    divisor += 2;
    AddSigned(sum, term, sign);
    mpz_tdiv_r(low.get_mpz_t(), term.get_mpz_t(), rangeModulus.get_mpz_t());
    high = term - low;
    mpz_tdiv_q_ui(low.get_mpz_t(), low.get_mpz_t(), static_cast<unsigned long>(divisor));
    low *= step;
    mpz_tdiv_r(low.get_mpz_t(), low.get_mpz_t(), rangeModulus.get_mpz_t());  // the carry out of limb start is dropped
    term = high + low;
    mpz_tdiv_q(limb.get_mpz_t(), term.get_mpz_t(), limbModulus.get_mpz_t());
    if (mpz_divisible_ui_p(limb.get_mpz_t(), 10000)) {  // limb start of Term is 0
      ++start;
      rangeModulus.swap(limbModulus);
      mpz_tdiv_q_ui(limbModulus.get_mpz_t(), rangeModulus.get_mpz_t(), 10000);
    }
    ++step;
  }
  AddSigned(sum, term, sign);

  // Times 4 over limbs 1 to top, the carry out of limb 1 dropped.
  sum *= 4;
  if (sgn(sum) < 0) throw std::runtime_error("negative sum");
  mpz_tdiv_r(sum.get_mpz_t(), sum.get_mpz_t(), PowerOfBase(top).get_mpz_t());

  ExactReference result{std::vector<std::int16_t>(static_cast<size_t>(top)), step - 1,
                        static_cast<std::int32_t>(divisor)};
  for (std::int32_t j = top; j >= 1; --j)
    result.limbs[static_cast<size_t>(j - 1)] =
        static_cast<std::int16_t>(mpz_tdiv_q_ui(sum.get_mpz_t(), sum.get_mpz_t(), 10000));
  return result;
}

void ExpectStepByStepMatchesReference(std::int32_t digits) {
  const StepByStepState state = EvaluateStepByStep(digits);
  const ExactReference reference = EvaluateExactReference(state.TopLimb, state.Terms);
  ASSERT_EQ(SumLimbs(state), reference.limbs) << "digits " << digits;
  ASSERT_EQ(state.Step - 1, reference.passes) << "digits " << digits;
  ASSERT_EQ(state.Divisor, reference.lastDivisor) << "digits " << digits;
}

}  // namespace tarnovik::testing
