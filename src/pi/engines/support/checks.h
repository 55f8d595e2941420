#pragma once
// The engines' one way of giving up. A check that fails, whether an
// invariant that cannot break or a rounding bound that a value must keep,
// throws CheckFailure on whatever thread it runs; the parallel layer carries
// it to the caller, and the checked engine's caller then asks the exact
// engine instead.

#include <stdexcept>

namespace tarnovik::engine {

class CheckFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

inline void Check(bool holds, const char* what) {
  if (!holds) throw CheckFailure(what);
}

}  // namespace tarnovik::engine
