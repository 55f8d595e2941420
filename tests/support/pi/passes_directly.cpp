/*
 * Follows the Euler passes one at a time, exactly on GMP integers for the chain and approximately
 * on logarithms for the scan's comparisons.
 */
#include "support/pi/passes_directly.h"

#include <cmath>

namespace tarnovik::testing {

engine::exact::ChainResult RunChainDirectly(const engine::SeriesShape& shape, const mpz_class& x,
                                            std::int64_t lo, std::int64_t hi) {
  engine::exact::ChainResult result{x, mpz_class()};
  for (std::int64_t i = lo; i < hi; ++i) {
    // Added before the step, so T_hi stays out of the sum; an empty range gives x and 0.
    result.sum += result.last;
    // Division comes first, as the order changes the result: T = 5, d = 3, m = 2 gives 2, not
    // floor(10 / 3) = 3.
    mpz_fdiv_q_ui(result.last.get_mpz_t(), result.last.get_mpz_t(), shape.PassDivisor(i));
    mpz_mul_ui(result.last.get_mpz_t(), result.last.get_mpz_t(), engine::SeriesShape::PassFactor(i));
  }
  return result;
}

double ClosestScanGap(const engine::SeriesShape& shape) {
  // log2 T_0 = log2 (B^(t-1) / 2D), to well within the gaps that matter.
  const long double log2B = std::log2(10000.0L);
  // A logarithm because B^(t-1) itself can exceed a long double's range.
  long double log2y = (shape.top - 1) * log2B - std::log2(2.0L * shape.eulerDivisor);
  std::int32_t s = 2;
  double closest = 1e30;
  for (std::int64_t i = 0; s != shape.top; ++i) {
    log2y += std::log2(static_cast<long double>(engine::SeriesShape::PassFactor(i))) -
             std::log2(static_cast<long double>(shape.PassDivisor(i)));
    if (log2y < 70) break;
    const long double difference = log2y - (shape.top - s) * log2B;
    closest = std::min(closest, static_cast<double>(std::fabs(std::exp2(difference) - 1)));
    if (difference < 0) ++s;
  }
  return closest;
}

}  // namespace tarnovik::testing
