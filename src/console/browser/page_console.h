#pragma once
// The console of the program in a web page: the screen model shown on the
// page's terminal (xterm.js, 80 by 25), keys from that terminal, the page's
// local time. Standard input and output are always the console.
//
// With threads the program runs on a thread of its own and waits for keys
// on a condition variable, while the page's thread pushes the keys and
// takes the output; without threads the program is suspended at each key
// wait (Asyncify) and writes to the terminal directly.

#include <memory>

#include "console/model/console.h"

namespace tarnovik {

std::unique_ptr<Console> MakePageConsole();

// The end of a run in the page: the page has no process to end, so the run
// stops for good and the page stands as it is (the run's exit, RunScope).
[[noreturn]] void StopPage();

}  // namespace tarnovik
