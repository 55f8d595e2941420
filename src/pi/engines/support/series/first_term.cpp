#include "pi/engines/support/series/first_term.h"

namespace tarnovik::engine {

FirstTerm FirstTermOf(const SeriesShape& shape, const mpz_class& n) {
  // 2D is below kPassDivisorLimit: an unsigned long of any width.
  FirstTerm first;
  first.remainder =
      mpz_fdiv_q_ui(first.value.get_mpz_t(), n.get_mpz_t(), 2 * static_cast<unsigned long>(shape.eulerDivisor));
  return first;
}

}  // namespace tarnovik::engine
