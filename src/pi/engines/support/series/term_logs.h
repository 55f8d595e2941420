#pragma once
// The sizes of the Euler loop's values without their floors, as natural
// logarithms from log-gamma: with d_i = D + 2(i+1) = 2 (h + i), h = D/2 + 1,
// and m_i = i + 1, the products of d_i and m_i over passes [lo, hi) are
// 2^(hi-lo) Gamma(h + hi) / Gamma(h + lo) and hi! / lo!, and
// y_i = T_0 prod_{j<i} m_j / d_j. Estimates to double's rounding; whoever
// relies on one checks it. std::lgamma sets signgam, so these are called
// from one thread at a time.

#include <gmpxx.h>

#include <cmath>
#include <cstdint>

#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine {

// log x, for x > 0.
inline double LogOf(const mpz_class& x) {
  long exponent = 0;
  const double mantissa = mpz_get_d_2exp(&exponent, x.get_mpz_t());
  return std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0);
}

// log prod_{lo <= i < hi} d_i.
inline double LogOfDivisors(const SeriesShape& shape, std::int64_t lo, std::int64_t hi) {
  const double h = static_cast<double>(shape.eulerDivisor) / 2 + 1;
  return static_cast<double>(hi - lo) * std::log(2.0) + std::lgamma(h + static_cast<double>(hi)) -
         std::lgamma(h + static_cast<double>(lo));
}

// log prod_{lo <= i < hi} m_i.
inline double LogOfFactors(std::int64_t lo, std::int64_t hi) {
  return std::lgamma(static_cast<double>(hi) + 1) - std::lgamma(static_cast<double>(lo) + 1);
}

// log y_i from log T_0.
inline double LogOfTerm(const SeriesShape& shape, double logFirstTerm, std::int64_t i) {
  return logFirstTerm + LogOfFactors(0, i) - LogOfDivisors(shape, 0, i);
}

}  // namespace tarnovik::engine
