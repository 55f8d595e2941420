#include "pi/common/limbs.h"

#include <string>

#include "pi/common/integers.h"

namespace tarnovik::engine {

std::vector<std::int16_t> LimbsOfFourTimes(const mpz_class& sum, std::int32_t top) {
  mpz_class value = sum * 4;
  // The modulus only matters when 4 * sum has more than 4 * top digits; the
  // digit count errs by at most one upwards, so a short value needs no
  // division.
  if (sgn(value) < 0 || mpz_sizeinbase(value.get_mpz_t(), 10) > 4 * static_cast<std::size_t>(top))
    mpz_fdiv_r(value.get_mpz_t(), value.get_mpz_t(), PowerOfBase(top).get_mpz_t());

  // Four decimal digits a limb; GMP's conversion to decimal is subquadratic.
  std::string digits = value.get_str(10);
  const std::size_t width = 4 * static_cast<std::size_t>(top);
  digits.insert(0, width - digits.size(), '0');

  std::vector<std::int16_t> limbs(static_cast<std::size_t>(top));
  for (std::size_t j = 0; j < limbs.size(); ++j) {
    const char* p = digits.data() + 4 * j;
    limbs[j] = static_cast<std::int16_t>((p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0'));
  }
  return limbs;
}

SeriesOutcome OutcomeOf(const mpz_class& sum, const SeriesShape& shape, std::int64_t passes,
                        std::uint64_t lastTerm) {
  SeriesOutcome outcome;
  outcome.limbs = LimbsOfFourTimes(sum, shape.top);
  outcome.passes = passes;
  outcome.lastTerm = lastTerm;
  outcome.lastDivisor = shape.eulerDivisor + 2 * passes;
  outcome.sign = shape.sign;
  return outcome;
}

}  // namespace tarnovik::engine
