#pragma once

#include "pi/common/big_integer.h"
#include "pi/common/series_shape.h"
#include "pi/parallel/thread_budget.h"

namespace tarnovik {

// sum_{k=1}^{n} (-1)^k floor(N / (2k+1)) for the direct passes of shape,
// exactly, with N = B^(top-1).
BigInteger DirectPhaseSum(const SeriesShape& shape, const BigInteger& n, ThreadBudget* budget);

}  // namespace tarnovik
