#include "console/end_of_run.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/failure/failure_report.h"
#include "console/report_on_console.h"

namespace tarnovik {
namespace {

// Noted during static initialisation, which runs on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

// exit() on the main thread runs the usual shutdown; a report from a worker
// thread of the evaluation ends the process at once instead, as other
// threads may still be at work on what that shutdown would destroy.
void ExitProcess() {
  if (std::this_thread::get_id() == kMainThread) std::exit(0);
  std::_Exit(0);
}

struct RunEnd {
  std::vector<void (*)()> hooks;
  Console* console = nullptr;
  bool ending = false;
  RunExit exit = &ExitProcess;
};

RunEnd& State() {
  static RunEnd state;
  return state;
}

}  // namespace

void AtEndOfRun(void (*hook)()) { State().hooks.push_back(hook); }

void EndRun() {
  RunEnd& state = State();
  if (!state.ending) {
    state.ending = true;
    if (state.console) {
      state.console->SetCursor(CursorShape::Underline);
      state.console->Flush();
    }
  }
  // A hook is taken off before it runs, so an EndRun reached from inside one
  // goes on with the others and none runs twice.
  while (!state.hooks.empty()) {
    void (*hook)() = state.hooks.back();
    state.hooks.pop_back();
    hook();
  }
  std::fflush(nullptr);
  state.ending = false;
  state.exit();
  std::_Exit(0);  // an exit that returns still ends the run
}

void InstallConsole(Console* console) {
  State().console = console;
  SetFailureHandler(console ? &ReportOnConsole : nullptr);
}

Console* InstalledConsole() { return State().console; }

RunExit SetRunExit(RunExit exit) {
  RunEnd& state = State();
  const RunExit previous = state.exit;
  state.exit = exit ? exit : &ExitProcess;
  return previous == &ExitProcess ? nullptr : previous;
}

}  // namespace tarnovik
