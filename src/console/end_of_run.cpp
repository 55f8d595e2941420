#include "console/end_of_run.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tarnovik {
namespace {

struct RunEnd {
  std::vector<void (*)()> hooks;
  Console* console = nullptr;
  bool ending = false;
  bool throws = false;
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
    if (state.console) state.console->SetCursor(CursorShape::Underline);
  }
  // A hook is taken off before it runs, so an EndRun reached from inside one
  // goes on with the others and none runs twice.
  while (!state.hooks.empty()) {
    void (*hook)() = state.hooks.back();
    state.hooks.pop_back();
    hook();
  }
  std::fflush(nullptr);
  if (state.throws) {
    state.ending = false;
    throw RunEnded{};
  }
  std::exit(0);
}

void InstallConsole(Console* console) { State().console = console; }
Console* InstalledConsole() { return State().console; }

void SetEndRunThrows(bool throws) { State().throws = throws; }

}  // namespace tarnovik
