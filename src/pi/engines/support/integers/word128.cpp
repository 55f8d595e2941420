#include "pi/engines/support/integers/word128.h"

#include "pi/engines/support/checks.h"
#include "pi/engines/support/integers/integers.h"

namespace tarnovik::engine {

// Two 64-bit halves, least significant first, in the machine's byte order:
// mpz_import and mpz_export know nothing of the limb width.
Word128 ToWord128(const mpz_class& x) {
  Check(mpz_sgn(x.get_mpz_t()) >= 0 && BitLength(x) <= 128, "value does not fit 128 bits");
  std::uint64_t halves[2] = {0, 0};
  mpz_export(halves, nullptr, -1, sizeof halves[0], 0, 0, x.get_mpz_t());
  return (static_cast<Word128>(halves[1]) << 64) | halves[0];
}

mpz_class FromWord128(Word128 w) {
  const std::uint64_t halves[2] = {static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(w >> 64)};
  mpz_class x;
  mpz_import(x.get_mpz_t(), 2, -1, sizeof halves[0], 0, 0, halves);
  return x;
}

}  // namespace tarnovik::engine
