/*
 * Makes a test's console the run's console and lets the run's exit throw, undoing both in reverse
 * order.
 */
#include "support/console/run_scope.h"

#include "console/end_of_run.h"

namespace tarnovik::testing {
namespace {

void ThrowRunEnded() { throw RunEnded{}; }

}  // namespace

RunScope::RunScope(Console& console) {
  InstallConsole(&console);
  SetRunExit(&ThrowRunEnded);
}

RunScope::~RunScope() {
  SetRunExit(nullptr);
  InstallConsole(nullptr);
}

}  // namespace tarnovik::testing
