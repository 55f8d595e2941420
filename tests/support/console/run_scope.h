#pragma once
// Whole runs, or parts of them, driven in the test's own process: for the
// scope, the console is the run's console (its failure handler installed
// with it) and EndRun throws RunEnded instead of ending the process.

#include "console/console.h"

namespace tarnovik::testing {

struct RunEnded {};

class RunScope {
 public:
  explicit RunScope(Console& console);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};

}  // namespace tarnovik::testing
