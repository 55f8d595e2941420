#pragma once
// One run of the program. For as long as the scope lives, a failure anywhere
// (memory that runs out included, on any thread) is reported once, on the
// run's console once it has one (on standard output before), and the end of
// the run first shows the console's cursor at its print position and writes
// out what the console holds back. Both programs' mains open one before
// anything else, and so do the tests that drive whole runs in their own
// process.

#include "console/model/console.h"
#include "console/model/run/end_of_run.h"
#include "failure/report.h"

namespace tarnovik {

class RunScope {
 public:
  // exit: what ends the run once its hooks have run (SetRunExit); nullptr
  // for the process's exit.
  explicit RunScope(RunExit exit = nullptr);
  RunScope(Console& console, RunExit exit = nullptr) : RunScope(exit) { Attach(console); }
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  // The run's console from now on.
  void Attach(Console& console);

 private:
  Console* previousConsole_;
  RunExit previousExit_;
  ScopedFailureHandler handler_;
};

// The console of the innermost scope; null outside any, or before it has one.
Console* RunConsole();

}  // namespace tarnovik
