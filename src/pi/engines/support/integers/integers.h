#pragma once
// What the engines share on GMP's integers (every big integer is an
// mpz_class), written for any width of GMP's limbs and of unsigned long:
// GMP built for 32-bit targets has 32-bit limbs and a 32-bit unsigned long,
// so no value above 2^32 goes through an _ui call or mpz_get_ui.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>

namespace tarnovik::engine {

// The number of bits of |x|; 0 for 0.
inline std::size_t BitLength(const mpz_class& x) {
  return mpz_sgn(x.get_mpz_t()) == 0 ? 0 : mpz_sizeinbase(x.get_mpz_t(), 2);
}

// B^exponent, B = 10000.
mpz_class PowerOfBase(std::int64_t exponent);

// |x| mod 2^64.
std::uint64_t LowUint64(const mpz_class& x);

}  // namespace tarnovik::engine
