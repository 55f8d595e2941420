#pragma once
// Products too large for one thread to be quick: GMP multiplies on the
// calling thread only, and at the top of the residue tree a few such
// products keep the other threads waiting. One Karatsuba step splits a
// product into three half products that run side by side, for a fifth or so
// more work on that product. The product is exact either way: no result
// depends on the number of threads.

#include <gmp.h>
#include <gmpxx.h>

#include <cstddef>

#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine {

// {out, an + bn} = {a, an} * {b, bn}, an, bn >= 1; out overlaps neither.
// threads: how many of the workers' threads would otherwise wait while this
// product runs; with fewer than 2 it runs on the calling thread.
void MultiplyLimbs(mp_limb_t* out, const mp_limb_t* a, std::size_t an, const mp_limb_t* b, std::size_t bn,
                   Workers& workers, double threads);

// out = a * b; out may be a or b. With aLow or bLow, only the limbs of |a|
// and |b| above their lowest aLow and bLow are multiplied: the top of a
// product whose low part is not wanted. Each must leave a limb.
void Multiply(mpz_class& out, const mpz_class& a, const mpz_class& b, Workers& workers, double threads,
              std::size_t aLow = 0, std::size_t bLow = 0);

}  // namespace tarnovik::engine
