#include "pi/engines/support/integers/integers.h"

#include "bignum/limb_array.h"

namespace tarnovik::engine {

mpz_class PowerOfBase(std::int64_t exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), kLimbBase, static_cast<unsigned long>(exponent));
  return power;
}

std::uint64_t LowUint64(const mpz_class& x) {
  // GMP_NUMB_BITS is 32 or 64: one or two limbs make 64 bits.
  static_assert(64 % GMP_NUMB_BITS == 0);
  constexpr int kLimbs = 64 / GMP_NUMB_BITS;
  std::uint64_t value = 0;
  for (int k = kLimbs - 1; k >= 0; --k) {
    // Shifting by the limb width in two steps stays defined when it is 64.
    value = (value << (GMP_NUMB_BITS / 2)) << (GMP_NUMB_BITS / 2);
    value |= static_cast<std::uint64_t>(mpz_getlimbn(x.get_mpz_t(), k));
  }
  return value;
}

}  // namespace tarnovik::engine
