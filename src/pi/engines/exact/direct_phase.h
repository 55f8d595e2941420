#pragma once

#include <gmpxx.h>

#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::exact {

// sum_{k=1}^{n} (-1)^k floor(N / (2k+1)) for the direct passes of shape,
// exactly, with N = B^(top-1).
mpz_class DirectPhaseSum(const SeriesShape& shape, const mpz_class& n, Workers& workers);

}  // namespace tarnovik::engine::exact
