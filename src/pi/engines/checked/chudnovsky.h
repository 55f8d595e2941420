#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::checked {

// N * pi/4 * 2^64 for N = B^(top-1), rounded to an integer within 2 of the
// true value (the derivation of the bound is with the definition), as
// tasks of a workers.Run: Start returns at once, and done runs once
// Result() holds the value. workers must outlive the work.
class QuarterPiWork {
 public:
  QuarterPiWork(std::int32_t top, Workers& workers);
  ~QuarterPiWork();
  QuarterPiWork(const QuarterPiWork&) = delete;
  QuarterPiWork& operator=(const QuarterPiWork&) = delete;

  void Start(std::function<void()> done);
  mpz_class& Result() { return result_; }

  // Before Start, and before the work that will release it starts: the
  // final quotient, a division of 4.4 ms at 131051 digits on one thread,
  // waits for ReleaseQuotient as well, so that it can be placed where other
  // work leaves threads idle. The release may come before Start, during the
  // work or after it.
  void HoldQuotient();
  void ReleaseQuotient();

  struct Run;

 private:
  class Series;
  std::int64_t Cut(mpz_class& x) const;
  void Numerator();
  void Quotient();

  std::int32_t top_;
  Workers& workers_;
  std::size_t nb_ = 0, bits_ = 0;
  std::unique_ptr<Series> series_;
  mpz_class numerator_;
  std::int64_t numeratorShift_ = 0;
  Join inputs_;  // the series, the numerator, and the release when held
  mpz_class result_;
  std::function<void()> done_;
};

// The same in a workers.Run of its own.
mpz_class QuarterPiTimesPowerOfBase(std::int32_t top, Workers& workers);

}  // namespace tarnovik::engine::checked
