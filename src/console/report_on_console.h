#pragma once
// The failure report and the interruption, shown on the run's console.

#include "console/console.h"
#include "console/failure/site.h"

namespace tarnovik {

// The failure handler InstallConsole installs: writes the report character
// by character at the print position of the installed console, waits for a
// key where standard input and output are both the console, and ends the
// run with exit status 0.
[[noreturn]] void ReportOnConsole(FailureSite site);

// The interruption at the entry: "*Unterbrochen*" at the print position,
// with no line end before it and no location, then as the report.
[[noreturn]] void ReportInterruption(Console& console);

}  // namespace tarnovik
