#pragma once
// The one way the run ends, whichever way it ends: the normal end, a failure
// report, the interruption at the entry, the end of redirected input at a key
// wait, a keyboard or reader that has gone. Everything that must be put back
// before the process exits (the terminal's settings) hooks in here.

#include "console/console.h"

namespace tarnovik {

// Hooks run once, the last added first, when the run ends.
void AtEndOfRun(void (*hook)());

// Shows the cursor at the print position of the installed console, runs the
// hooks and exits with status 0. Safe to reach again from inside a hook.
[[noreturn]] void EndRun();

// The run's console, installed once at the start, so that the failure report
// and the end of the run write where the dialogue writes. Null until then.
void InstallConsole(Console* console);
Console* InstalledConsole();

// For tests that drive whole runs in-process: EndRun throws RunEnded instead
// of ending the process (the hooks still run).
struct RunEnded {};
void SetEndRunThrows(bool throws);

}  // namespace tarnovik
