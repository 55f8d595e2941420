#include "console/model/run/end_of_run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tarnovik {
namespace {

// Noted during static initialisation, which runs on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

void ExitProcess();

struct RunEnd {
  std::vector<void (*)()> hooks;
  int writeError = 0;  // the errno that ended the run, if standard output failed
  RunExit exit = &ExitProcess;
};

RunEnd& State() {
  static RunEnd state;
  return state;
}

// 1 once standard output could not be written, else 0.
int ExitStatus() { return State().writeError != 0 ? 1 : 0; }

// exit() on the main thread runs the usual shutdown; a report from a worker
// thread of the evaluation ends the process at once instead, as other
// threads may still be at work on what that shutdown would destroy.
void ExitProcess() {
  if (std::this_thread::get_id() == kMainThread) std::exit(ExitStatus());
  std::_Exit(ExitStatus());
}

}  // namespace

void AtEndOfRun(void (*hook)()) { State().hooks.push_back(hook); }

void RemoveAtEndOfRun(void (*hook)()) {
  std::vector<void (*)()>& hooks = State().hooks;
  hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

void EndRun() {
  RunEnd& state = State();
  // A hook is taken off before it runs, so an EndRun reached from inside one
  // goes on with the others and none runs twice.
  while (!state.hooks.empty()) {
    void (*hook)() = state.hooks.back();
    state.hooks.pop_back();
    hook();
  }
  std::fflush(nullptr);
  if (state.writeError != 0) {
    // After the hooks, so that the line comes below a terminal put back.
    const std::string line =
        std::string("tarnovik: cannot write standard output: ") + std::strerror(state.writeError) + "\n";
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
      // Nowhere left to say it: the exit status still does.
    }
  }
  state.exit();
  std::_Exit(ExitStatus());  // an exit that returns still ends the run
}

void EndRunOnWriteError(int error) {
  RunEnd& state = State();
  if (state.writeError == 0) state.writeError = error != 0 ? error : EIO;
  EndRun();
}

void EndRunAfterFailedWrite(int error, bool toTerminal) {
  if (error == EPIPE || (toTerminal && error == EIO)) EndRun();
  EndRunOnWriteError(error);
}

RunExit SetRunExit(RunExit exit) {
  RunEnd& state = State();
  const RunExit previous = state.exit;
  state.exit = exit ? exit : &ExitProcess;
  return previous == &ExitProcess ? nullptr : previous;
}

}  // namespace tarnovik
