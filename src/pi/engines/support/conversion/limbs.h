#pragma once
// From the integer Sum back to the limbs the step-by-step evaluation leaves.

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "bignum/limb_array.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine {

// Limbs 1 to top of out (top = out.Top()) become those of 4 * sum, that is
// the base-10000 digits of (4 * sum) mod B^top, most significant first, as
// the final MultiplyLong leaves them (the carry out of limb 1 dropped).
// Large values are converted by halves on the workers' threads.
void LimbsOfFourTimes(const mpz_class& sum, LimbArray& out, Workers& workers);

// The same as tasks of a workers.Run. The powers of B it divides by do not
// depend on the value, so they can be made first, in a task of their own
// (MakePowers); Start, once they are there, hands the conversion out and
// returns at once, and done runs once out holds the limbs.
class LimbsWork {
 public:
  LimbsWork(LimbArray& out, Workers& workers);
  ~LimbsWork();
  LimbsWork(const LimbsWork&) = delete;
  LimbsWork& operator=(const LimbsWork&) = delete;

  void MakePowers();
  void Start(const mpz_class& sum, std::function<void()> done);

 private:
  class Conversion;
  LimbArray& out_;
  mpz_class value_;
  std::unique_ptr<Conversion> conversion_;
};

// Limbs 1 to top plus addend, modulo B^top as LimbsOfFourTimes leaves them:
// a carry or borrow out of limb 1 is dropped. For a small addend, whose
// carries seldom go beyond the last limbs.
void AddToLimbs(LimbArray& limbs, std::int64_t addend);

}  // namespace tarnovik::engine
