#include "pi/engines/support/passes/scan.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "bignum/limb_array.h"
#include "pi/engines/support/checks.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/series/term_logs.h"

namespace tarnovik::engine {
namespace {

// Error bound. Every value is held as f * 2^e; scaling by 2 is exact, and
// each multiplication or division rounds once, by a factor within (1 +- u).
// A scan makes at most kMaxScanPasses passes (T more than halves per pass and
// has at most 13.3 * 32767 < 2^19 bits), two roundings each; B^k takes k <
// kMaxLimbs roundings; the start value is cut to 64 bits, and a comparison
// takes a few more (kOtherRoundings). Together the estimates are within a
// factor (1 +- delta) of the true y and B^k, with
//   delta <= 1.01 u (2 kMaxScanPasses + kMaxLimbs + kOtherRoundings)
//            + 2 kMaxScanPasses / 2^(kScanStopBits - 1),
// the last term covering T > y - 2n, as values are compared only while the
// estimate is at least 2^kScanStopBits (the true y then above half of it).
// With u = 2^-64 delta is below 2^-43, and with a 53-bit double below
// 2^-32; the scan calls values apart only when their ratio differs from 1 by
// more than the margin (2^-30, at least 4 delta): then the true ratio lies on
// the same side of 1, and so does T.
//
// The scan stops before pass i once y_{i+1} < 2^kScanStopBits; then T_i is
// below 2^kTailBits (tail.h).
constexpr std::int64_t kMaxScanPasses = std::int64_t{1} << 19;
constexpr int kOtherRoundings = 8;

ScanReal ProvenErrorBound() {
  const ScanReal u = std::numeric_limits<ScanReal>::epsilon() / 2;
  const ScanReal rounding = ScanReal{1.01} * u * (ScanReal{2} * kMaxScanPasses + kMaxLimbs + kOtherRoundings);
  const ScanReal floors = ScanReal{2} * kMaxScanPasses / std::ldexp(ScanReal{1}, kScanStopBits - 1);
  return rounding + floors;
}

// The estimate's scaling, and the range its fraction keeps to.
constexpr int kScaleBits = 64;
constexpr int kLowestScale = kScaleBits + kPassDivisorBits;
// Exponent differences beyond which a ratio is surely below or above 1.
constexpr std::int64_t kSurelyBelow = -4;
constexpr std::int64_t kSurelyAbove = kLowestScale + 6;

// The powers of two the scan compares with, exactly, from a table: 2^-k to
// 2^k, k within reach of every difference and stop it computes.
constexpr int kPowerTableReach = 100;
static_assert(kPowerTableReach > kSurelyAbove && kPowerTableReach >= kLowestScale);

}  // namespace

PassScanner::PassScanner(const SeriesShape& shape, ScanReal relativeMargin)
    : shape_(shape), margin_(relativeMargin) {
  static_assert(std::numeric_limits<ScanReal>::digits >= 53);
  if (!(margin_ >= 4 * ProvenErrorBound())) throw std::invalid_argument("margin below the proven error");
  powers_.reserve(static_cast<std::size_t>(shape.top) + 1);
  inversePowers_.reserve(static_cast<std::size_t>(shape.top) + 1);
  Scaled p{1, 0};
  for (std::int32_t k = 0; k <= shape.top; ++k) {
    powers_.push_back(p);
    inversePowers_.push_back(1 / p.f);
    p = Normalize(p.f * static_cast<ScanReal>(kLimbBase), p.e);
  }
}

PassScanner::Scaled PassScanner::Normalize(ScanReal f, std::int64_t e) {
  int shift = 0;
  const ScanReal m = std::frexp(f, &shift);  // [0.5, 1)
  return {m * 2, e + shift - 1};
}

PassScanner::Scaled PassScanner::FromInteger(const mpz_class& x) {
  const std::size_t bits = BitLength(x);
  if (bits <= 64) return Normalize(static_cast<ScanReal>(LowUint64(x)), 0);
  mpz_class top;
  mpz_tdiv_q_2exp(top.get_mpz_t(), x.get_mpz_t(), bits - 64);
  return Normalize(static_cast<ScanReal>(LowUint64(top)), static_cast<std::int64_t>(bits - 64));
}

PassScan PassScanner::Scan(std::int64_t c, const mpz_class& x, std::int32_t startLimb, std::int64_t stopAt) const {
  const std::int32_t t = shape_.top;
  std::int32_t s = startLimb;
  std::int64_t i = c;
  if (BitLength(x) <= kTailBits) return {stopAt < 0 || stopAt == i ? PassScan::Stop::Tail : PassScan::Stop::Undecided, i, s};

  // y = f * 2^e with f kept in [2^-kLowestScale, 2): each pass shrinks f by
  // at most 2^-kPassDivisorBits, and f is scaled up by the exact 2^kScaleBits
  // whenever it falls below 2^-kScaleBits, so no pass needs a normalization. Powers of two come from a table and are
  // exact; the ratio with B^k takes two more roundings (its reciprocal and a
  // product), inside the bound's "+ 8".
  static const auto kPowersOfTwo = [] {
    std::array<ScanReal, 2 * kPowerTableReach + 1> table{};
    for (int k = -kPowerTableReach; k <= kPowerTableReach; ++k)
      table[static_cast<std::size_t>(k + kPowerTableReach)] = std::ldexp(ScanReal{1}, k);
    return table;
  }();
  auto below = [&](ScanReal value, std::int64_t q) {  // value < 2^q, for value in [2^-kLowestScale, 2)
    return q >= 1 || (q >= -kPowerTableReach && value < kPowersOfTwo[static_cast<std::size_t>(q + kPowerTableReach)]);
  };
  const ScanReal scaleUp = std::ldexp(ScanReal{1}, kScaleBits), scaleLimit = std::ldexp(ScanReal{1}, -kScaleBits);
  const Scaled start = FromInteger(x);
  ScanReal f = start.f;
  std::int64_t e = start.e;
  while (s != t) {
    if (i == stopAt) {
      // T_i <= y_i < f 2^e (1 + delta), below 2^kTailBits when f 2^e is
      // below half of it.
      const bool small = below(f, kTailBits - 1 - e);
      return {small ? PassScan::Stop::Tail : PassScan::Stop::Undecided, i, s};
    }
    Check(i - c < kMaxScanPasses && shape_.PassDivisor(i) < kPassDivisorLimit, "pass scan beyond its proven range");
    ScanReal next = f * static_cast<ScanReal>(SeriesShape::PassFactor(i)) /
                    static_cast<ScanReal>(shape_.PassDivisor(i));
    std::int64_t nextE = e;
    if (next < scaleLimit) {
      next *= scaleUp;
      nextE -= kScaleBits;
    }
    // Stop once y_{i+1} = next 2^nextE < 2^kScanStopBits.
    if (below(next, kScanStopBits - nextE)) break;
    // Is T_{i+1} < B^(t-s)? Compare y_{i+1} with B^(t-s) by their ratio,
    // which lies in [2^(de - kLowestScale - 1), 2^(de + 1)): surely below 1
    // from kSurelyBelow down, surely above from kSurelyAbove up (with room on
    // both sides), and computed in between.
    const std::size_t k = static_cast<std::size_t>(t - s);
    const std::int64_t de = nextE - powers_[k].e;
    bool less;
    if (de < kSurelyBelow) {
      less = true;
    } else if (de > kSurelyAbove) {
      less = false;
    } else {
      const ScanReal ratio =
          next * inversePowers_[k] * kPowersOfTwo[static_cast<std::size_t>(de + kPowerTableReach)];
      if (std::fabs(ratio - 1) <= margin_) return {PassScan::Stop::Undecided, i, s};
      less = ratio < 1;
    }
    if (less) ++s;
    ++i;
    f = next;
    e = nextE;
  }
  // Stopped early: the pass asked for was not reached with proven comparisons.
  if (stopAt >= 0 && stopAt != i) return {PassScan::Stop::Undecided, i, s};
  return {PassScan::Stop::Tail, i, s};
}

std::int64_t EstimateTailStart(const SeriesShape& shape, const mpz_class& firstTerm) {
  if (BitLength(firstTerm) <= kTailBits) return 0;
  const double logT0 = LogOf(firstTerm);
  auto logY = [&](std::int64_t i) { return LogOfTerm(shape, logT0, i); };
  const double target = kTailStartBits * std::log(2.0);
  // y_i falls with i; the first i with log y_i < target, by bisection.
  std::int64_t lo = 0, hi = static_cast<std::int64_t>(BitLength(firstTerm));
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (logY(mid) < target) hi = mid; else lo = mid + 1;
  }
  return lo;
}

}  // namespace tarnovik::engine
