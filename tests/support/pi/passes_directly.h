#pragma once
// The Euler passes the plain way, for the engines' pieces to be tested
// against: the chain of terms pass by pass on big integers, and the pass
// scan's comparisons followed on logarithms.

#include <gmpxx.h>

#include <cstdint>

#include "pi/engines/exact/euler_chain.h"
#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::testing {

// T_lo = x, T_{i+1} = m_i floor(T_i / d_i) over the passes [lo, hi): T_hi
// and the sum of T_lo to T_{hi-1}.
engine::exact::ChainResult RunChainDirectly(const engine::SeriesShape& shape, const mpz_class& x,
                                            std::int64_t lo, std::int64_t hi);

// The smallest relative gap |y_{i+1} / B^(t-s) - 1| among the comparisons a
// scan from T_0 makes while y is above 2^70, y followed as a logarithm:
// how close a count comes to needing an exact term.
double ClosestScanGap(const engine::SeriesShape& shape);

}  // namespace tarnovik::testing
