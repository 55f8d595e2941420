#include "console/model/run/end_of_run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <thread>

namespace tarnovik {
namespace {

// Noted during static initialisation, which runs on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

void ExitProcess();

// Hooks in place, without allocating: the end of the run must never fail
// for want of memory, as it ends a run whose memory has run out.
constexpr std::size_t kMostHooks = 8;

struct RunEnd {
  std::array<void (*)(), kMostHooks> hooks{};
  std::size_t hookCount = 0;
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

void AtEndOfRun(void (*hook)()) {
  RunEnd& state = State();
  if (state.hookCount == kMostHooks) std::abort();  // more than the program ever adds: a mistake in it
  state.hooks[state.hookCount++] = hook;
}

void RemoveAtEndOfRun(void (*hook)()) {
  RunEnd& state = State();
  const auto end = std::remove(state.hooks.begin(), state.hooks.begin() + state.hookCount, hook);
  state.hookCount = static_cast<std::size_t>(end - state.hooks.begin());
}

void EndRun() {
  RunEnd& state = State();
  // A hook is taken off before it runs, so an EndRun reached from inside one
  // goes on with the others and none runs twice.
  while (state.hookCount > 0) {
    void (*hook)() = state.hooks[--state.hookCount];
    hook();
  }
  std::fflush(nullptr);
  if (state.writeError != 0) {
    // After the hooks, so that the line comes below a terminal put back.
    char line[256];
    const int size = std::snprintf(line, sizeof line, "tarnovik: cannot write standard output: %s\n",
                                   std::strerror(state.writeError));
    if (size > 0 && ::write(STDERR_FILENO, line, std::min(sizeof line - 1, static_cast<std::size_t>(size))) < 0) {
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
