#include "pi/engines/support/conversion/limbs.h"

#include <string>
#include <utility>
#include <vector>

#include "bignum/limb_array.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine {
namespace {

// Base-10000 digits of a value below B^n, by halves: the value is split at
// B^h, h the largest power of two below n, into its top n - h and its low h
// digits, and the two are converted side by side. The divisors are the
// powers B^(2^k), each the square of the one before.
class Conversion {
 public:
  Conversion(std::size_t n, Workers& workers) : workers_(workers) {
    if (n <= kConversionLeafLimbs) return;
    for (std::size_t h = 1; h < n; h *= 2)
      powers_.push_back(powers_.empty() ? PowerOfBase(1) : powers_.back() * powers_.back());
  }

  void Convert(const mpz_class& x, std::int16_t* out, std::size_t n) const {
    if (n <= kConversionLeafLimbs) {
      Leaf(x, out, n);
      return;
    }
    std::size_t k = 0;
    while ((std::size_t{2} << k) < n) ++k;
    const std::size_t h = std::size_t{1} << k;
    mpz_class high, low;
    mpz_tdiv_qr(high.get_mpz_t(), low.get_mpz_t(), x.get_mpz_t(), powers_[k].get_mpz_t());
    workers_.Invoke(n >= kParallelConversionLimbs, [&] { Convert(high, out, n - h); },
                    [&] { Convert(low, out + (n - h), h); });
  }

 private:
  // GMP's conversion to decimal, four digits a limb.
  static void Leaf(const mpz_class& x, std::int16_t* out, std::size_t n) {
    std::string digits = x.get_str(10);
    if (sgn(x) == 0) digits.clear();
    digits.insert(0, 4 * n - digits.size(), '0');
    for (std::size_t j = 0; j < n; ++j) {
      const char* p = digits.data() + 4 * j;
      out[j] = static_cast<std::int16_t>((p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0'));
    }
  }

  Workers& workers_;
  std::vector<mpz_class> powers_;  // B^(2^k)
};

}  // namespace

void LimbsOfFourTimes(const mpz_class& sum, LimbArray& out, Workers& workers) {
  const std::int32_t top = out.Top();
  mpz_class value = sum * 4;
  // The modulus only matters when 4 * sum has more than 4 * top digits; the
  // digit count errs by at most one upwards, so a short value needs no
  // division.
  if (sgn(value) < 0 || mpz_sizeinbase(value.get_mpz_t(), 10) > 4 * static_cast<std::size_t>(top))
    mpz_fdiv_r(value.get_mpz_t(), value.get_mpz_t(), PowerOfBase(top).get_mpz_t());

  const auto n = static_cast<std::size_t>(top);
  const Conversion conversion(n, workers);
  workers.Run([&] { conversion.Convert(value, &out[1], n); });
}

void AddToLimbs(LimbArray& limbs, std::int64_t addend) {
  std::int64_t carry = addend;
  for (std::int32_t j = limbs.Top(); j >= 1 && carry != 0; --j) {
    const std::int64_t v = limbs[j] + carry;
    carry = v >= 0 ? v / kLimbBase : -((kLimbBase - 1 - v) / kLimbBase);  // the floor
    limbs[j] = static_cast<std::int16_t>(v - carry * kLimbBase);
  }
}

}  // namespace tarnovik::engine
