/*
 * Converts between 128-bit words and GMP integers by splitting at bit 64; signed values go through
 * their magnitude.
 */
#include "pi/common/word128.h"

#include <stdexcept>

namespace tarnovik {

Word128 ToWord128(const BigInteger& x) {
  // The bound leaves at most 64 bits in high: 2^64 + 5 splits into high 1 and low 5.
  if (mpz_sgn(x.get()) < 0 || x.Bits() > 128) throw std::logic_error("value does not fit 128 bits");
  BigInteger high;
  mpz_tdiv_q_2exp(high.get(), x.get(), 64);
  const Word128 low = mpz_getlimbn(x.get(), 0);
  return (static_cast<Word128>(mpz_get_ui(high.get())) << 64) | (x.Bits() == 0 ? 0 : low);
}

BigInteger FromWord128(Word128 w) {
  BigInteger x(static_cast<unsigned long>(w >> 64));
  mpz_mul_2exp(x.get(), x.get(), 64);
  mpz_add_ui(x.get(), x.get(), static_cast<unsigned long>(w));
  return x;
}

BigInteger FromSignedWord128(SignedWord128 w) {
  BigInteger x = FromWord128(static_cast<Word128>(w < 0 ? -w : w));
  if (w < 0) mpz_neg(x.get(), x.get());
  return x;
}

}  // namespace tarnovik
