/*
 * Keeps one global pointer to the current run's console. Nested scopes save the outer console and
 * exit on entry and put them back on leaving.
 */
#include "console/model/run/scope.h"

#include "console/model/run/report.h"

namespace tarnovik {
namespace {

Console* runConsole = nullptr;

void ShowCursorAndFlush() {
  if (!runConsole) return;
  runConsole->SetCursor(CursorShape::Underline);
  runConsole->Flush();
}

}  // namespace

RunScope::RunScope(RunExit exit)
    : previousConsole_(runConsole), previousExit_(SetRunExit(exit)), handler_(&ReportOnConsole) {
  runConsole = nullptr;
  ReportFailedAllocations();
  SetEndAfterFailedReport(&EndRun);
}

void RunScope::Attach(Console& console) {
  runConsole = &console;
  // Taken off before being added, so the hook is registered once however often a console is
  // attached.
  RemoveAtEndOfRun(&ShowCursorAndFlush);
  AtEndOfRun(&ShowCursorAndFlush);
}

RunScope::~RunScope() {
  RemoveAtEndOfRun(&ShowCursorAndFlush);
  runConsole = previousConsole_;
  if (runConsole) AtEndOfRun(&ShowCursorAndFlush);
  SetRunExit(previousExit_);
}

Console* RunConsole() { return runConsole; }

}  // namespace tarnovik
