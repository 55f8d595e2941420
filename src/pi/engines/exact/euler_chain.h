#pragma once
// The Euler loop's terms by divide and conquer over the passes.
//
// Key fact: if x = q*P + s with 0 <= s < P, P the product of the divisors of
// the run [lo, hi), then the chain T_lo = x, T_{i+1} = m_i floor(T_i / d_i)
// is, at every pass of the run,
//   T_i = q * (prod_{j in [lo,i)} m_j) * (prod_{j in [i,hi)} d_j) + S_i,
// where S is the same chain started from s: every floor divides the q part
// exactly, because each d_i of the run still divides what is left of P.
// Hence over the run
//   T_hi = q M + S_hi,   sum_{i in [lo,hi)} T_i = q W + sum S_i,
// and the run splits into halves: divide x by P of the left half, recurse on
// the small remainder for the left half, rebuild T_mid, recurse on it for the
// right half.

#include <gmpxx.h>

#include <cstdint>

#include "pi/engines/exact/euler_tree.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::exact {

struct ChainResult {
  mpz_class last;  // T_hi
  mpz_class sum;   // T_lo + ... + T_{hi-1}
};

// The chain from T_lo = x over the passes [lo, hi), which must lie inside root.
ChainResult RunChain(EulerTreeNode& root, const mpz_class& x, std::int64_t lo, std::int64_t hi,
                     Workers& workers);

}  // namespace tarnovik::engine::exact
