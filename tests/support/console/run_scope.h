#pragma once
// Whole runs, or parts of them, driven in the test's own process: the run's
// scope as the programs have it, but EndRun throws RunEnded instead of
// ending the process.

#include "console/model/run/scope.h"

namespace tarnovik::testing {

struct RunEnded {};

[[noreturn]] inline void ThrowRunEnded() { throw RunEnded{}; }

class RunScope : public tarnovik::RunScope {
 public:
  explicit RunScope(Console& console) : tarnovik::RunScope(console, &ThrowRunEnded) {}
};

}  // namespace tarnovik::testing
