#pragma once
// The Euler loop's first term, which both engines start from.

#include <gmpxx.h>

#include <cstdint>

#include "pi/engines/support/series/series_shape.h"

namespace tarnovik::engine {

// T_0 = floor(N / 2D), and N mod 2D.
struct FirstTerm {
  mpz_class value;
  std::uint64_t remainder = 0;
};
FirstTerm FirstTermOf(const SeriesShape& shape, const mpz_class& n);

}  // namespace tarnovik::engine
