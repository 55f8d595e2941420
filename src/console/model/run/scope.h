#pragma once
// One run of the program on one console. For as long as the scope lives,
// a failure report and the interruption are shown on that console, and the
// end of the run first shows the console's cursor at its print position and
// writes out what the console holds back. Both programs' mains open one, and
// so do the tests that drive whole runs in their own process.

#include "console/model/console.h"
#include "console/model/run/end_of_run.h"
#include "failure/report.h"

namespace tarnovik {

class RunScope {
 public:
  // exit: what ends the run once its hooks have run (SetRunExit); nullptr
  // for the process's exit.
  explicit RunScope(Console& console, RunExit exit = nullptr);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  Console* previousConsole_;
  RunExit previousExit_;
  ScopedFailureHandler handler_;
};

// The console of the innermost scope; null outside any.
Console* RunConsole();

}  // namespace tarnovik
