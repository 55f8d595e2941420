#pragma once
// The number of passes of the Euler loop. The loop runs while StartLimb s
// differs from t, and s grows by one after pass i when T_{i+1} < B^(t-s).
// Sizes of T are easy to know without T itself: from an exactly known T_c,
//   y_j = T_c * prod_{c<=l<j} m_l / d_l   satisfies   y_j - 2(j-c) < T_j <= y_j,
// because each floor loses less than 1 and every later factor m/d is below
// 1/2. So the comparisons are followed on a floating estimate of y, with a
// proven bound on its rounding error, as long as T is large; a comparison too
// close to call is handed back for the exact value, and once T is below
// 2^kTailBits (tail.h) the remaining passes run exactly on 128-bit words.

#include <gmpxx.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/passes/tail.h"

namespace tarnovik::engine {

// Where the floating scan stopped.
struct PassScan {
  enum class Stop {
    Tail,       // T_index < 2^kTailBits for sure: run the rest exactly from there
    Undecided,  // the comparison after pass index is too close to call, or stopAt was not reached
  };
  Stop stop = Stop::Tail;
  std::int64_t index = 0;      // the pass reached
  std::int32_t startLimb = 0;  // s before that pass
};

// The scan's floating type. Its error bound holds for any type of at least
// 53 bits; a long double wider than the x87's 64 bits is computed in
// software (WebAssembly, AArch64), where double is many times faster.
using ScanReal = std::conditional_t<(std::numeric_limits<long double>::digits > 64), double, long double>;

class PassScanner {
 public:
  // relativeMargin: how far apart two values must be to be told apart; the
  // default is far wider than the proven error, smaller ones are refused.
  explicit PassScanner(const SeriesShape& shape, ScanReal relativeMargin = kDefaultMargin);

  // Follows the passes from pass c, where T_c = x and s = startLimb. With
  // stopAt >= 0 the scan ends there instead (as Tail when T_stopAt < 2^kTailBits is
  // proven and the passes before it were compared, as Undecided otherwise).
  PassScan Scan(std::int64_t c, const mpz_class& x, std::int32_t startLimb, std::int64_t stopAt = -1) const;

  static constexpr ScanReal kDefaultMargin = ScanReal{1} / (1u << 30);

 private:
  struct Scaled {  // f * 2^e, f in [1, 2)
    ScanReal f;
    std::int64_t e;
  };
  static Scaled Normalize(ScanReal f, std::int64_t e);
  static Scaled FromInteger(const mpz_class& x);

  const SeriesShape& shape_;
  ScanReal margin_;
  std::vector<Scaled> powers_;  // B^k, k = 0 .. t
  std::vector<ScanReal> inversePowers_;  // 1 / f of each
};

// A pass from which the tail can start, from the sizes alone: the first i
// with y_i below about 2^kTailStartBits, by log-gamma. Only an estimate; Scan with
// stopAt checks it.
// Between the scan's stop and the tail's bound, so that a scan ending there
// reaches it with every comparison proven and the term already small.
inline constexpr int kTailStartBits = 80;
static_assert(kScanStopBits < kTailStartBits && kTailStartBits < kTailBits - 1);

std::int64_t EstimateTailStart(const SeriesShape& shape, const mpz_class& firstTerm);

}  // namespace tarnovik::engine
