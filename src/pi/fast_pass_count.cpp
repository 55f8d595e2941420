#include "pi/fast_pass_count.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

static_assert(GMP_NUMB_BITS == 64, "64-bit GMP limbs assumed");

namespace tarnovik {
namespace {

// Error bound. Every value is held as f * 2^e; scaling by 2 is exact, and
// each multiplication or division rounds once, by a factor within (1 +- u).
// A scan makes at most kMaxScanPasses passes (T more than halves per pass and
// has at most 13.3 * 32767 < 2^19 bits), two roundings each; B^k takes k
// roundings; the start value is cut to 64 bits. Together the estimates are
// within a factor (1 +- delta) of the true y and B^k, with
//   delta <= 1.01 u (2 * 2^19 + 2^15 + 4) + 2 * 2^19 / 2^69,
// the last term covering T > y - 2n, as values are compared only while the
// estimate is at least 2^70. With u = 2^-64 delta is below 2^-43, and with a
// 53-bit long double below 2^-32; the scan calls values apart only when their
// ratio differs from 1 by more than the margin (2^-30, at least 4 delta):
// then the true ratio lies on the same side of 1, and so does T.
//
// The scan stops before pass i once y_{i+1} < 2^70; then
// T_i <= y_i = y_{i+1} d_i / m_i < 2^70 (1 + delta) 2^20 < 2^91, as every
// divisor is below 2^20.
constexpr std::int64_t kMaxScanPasses = std::int64_t{1} << 19;

long double ProvenErrorBound() {
  const long double u = LDBL_EPSILON / 2;
  const long double rounding = 1.01L * u * (2.0L * kMaxScanPasses + 32768.0L + 4.0L);
  const long double floors = 2.0L * kMaxScanPasses / std::ldexp(1.0L, 69);
  return rounding + floors;
}

}  // namespace

PassScanner::PassScanner(const SeriesShape& shape, long double relativeMargin)
    : shape_(shape), margin_(relativeMargin) {
  static_assert(std::numeric_limits<long double>::digits >= 53);
  if (!(margin_ >= 4 * ProvenErrorBound())) throw std::invalid_argument("margin below the proven error");
  powers_.reserve(static_cast<std::size_t>(shape.top) + 1);
  Scaled p{1.0L, 0};
  for (std::int32_t k = 0; k <= shape.top; ++k) {
    powers_.push_back(p);
    p = Normalize(p.f * static_cast<long double>(kBase), p.e);
  }
}

PassScanner::Scaled PassScanner::Normalize(long double f, std::int64_t e) {
  int shift = 0;
  const long double m = std::frexp(f, &shift);  // [0.5, 1)
  return {m * 2, e + shift - 1};
}

PassScanner::Scaled PassScanner::FromInteger(const BigInteger& x) {
  const std::size_t bits = x.Bits();
  if (bits <= 64) return Normalize(static_cast<long double>(mpz_get_ui(x.get())), 0);
  BigInteger top;
  mpz_tdiv_q_2exp(top.get(), x.get(), bits - 64);
  return Normalize(static_cast<long double>(mpz_get_ui(top.get())), static_cast<std::int64_t>(bits - 64));
}

PassScan PassScanner::Scan(std::int64_t c, const BigInteger& x, std::int32_t startLimb) const {
  const std::int32_t t = shape_.top;
  const Scaled tailBound = Normalize(1.0L, 70);
  auto below = [](const Scaled& a, const Scaled& b) { return a.e < b.e || (a.e == b.e && a.f < b.f); };

  std::int32_t s = startLimb;
  std::int64_t i = c;
  if (x.Bits() <= kTailBits) return {PassScan::Stop::Tail, i, s};
  Scaled y = FromInteger(x);
  while (s != t) {
    if (i - c >= kMaxScanPasses || shape_.PassDivisor(i) >= (1u << 20))
      throw std::logic_error("pass scan beyond its proven range");
    const Scaled next = Normalize(y.f * static_cast<long double>(SeriesShape::PassFactor(i)) /
                                      static_cast<long double>(shape_.PassDivisor(i)),
                                  y.e);
    if (below(next, tailBound)) break;
    // Is T_{i+1} < B^(t-s)? Compare y_{i+1} with B^(t-s) by their ratio.
    const Scaled& power = powers_[static_cast<std::size_t>(t - s)];
    const std::int64_t de = next.e - power.e;
    bool less;
    if (de < -2) {
      less = true;
    } else if (de > 2) {
      less = false;
    } else {
      const long double ratio = std::ldexp(next.f / power.f, static_cast<int>(de));
      const long double gap = std::fabs(ratio - 1);
      if (gap < closest_) closest_ = gap;
      if (gap <= margin_) return {PassScan::Stop::Undecided, i, s};
      less = ratio < 1;
    }
    if (less) ++s;
    ++i;
    y = next;
  }
  return {PassScan::Stop::Tail, i, s};
}

PassTail RunPassTail(const SeriesShape& shape, std::int64_t j, Word128 term, std::int32_t startLimb,
                     std::vector<Word128>* termsOut) {
  if (term >> kTailBits != 0) throw std::logic_error("tail started from a large term");
  // B^k for k < 10; from B^10 = 10^40 > 2^128 on, every T is below it.
  Word128 powers[10];
  powers[0] = 1;
  for (int k = 1; k < 10; ++k) powers[k] = powers[k - 1] * kBase;
  PassTail tail;
  std::int32_t s = startLimb;
  std::int64_t i = j;
  while (s != shape.top) {
    if (termsOut != nullptr) termsOut->push_back(term);
    tail.sum += term;
    // m * floor(T / d) <= T / 2: never wraps.
    term = (term / shape.PassDivisor(i)) * SeriesShape::PassFactor(i);
    const std::int32_t k = shape.top - s;
    if (k >= 10 || term < powers[k]) ++s;
    ++i;
  }
  if (termsOut != nullptr) termsOut->push_back(term);
  tail.passes = i;
  tail.lastTerm = static_cast<std::uint64_t>(term);
  return tail;
}

Word128 ToWord128(const BigInteger& x) {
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

}  // namespace tarnovik
