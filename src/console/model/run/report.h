#pragma once
// The failure report and the interruption, shown on the run's console (the
// one a RunScope names).

#include "console/model/console.h"
#include "failure/site.h"

namespace tarnovik {

// The failure handler of a run with a console: writes the report character
// by character at the print position of the run's console, waits for a key
// where standard input and output are both the console, and ends the run
// with exit status 0. Before the run has its console, the report goes to
// standard output as it would redirected (UTF-8, CR LF). It needs no memory
// the console did not have before.
[[noreturn]] void ReportOnConsole(FailureSite site);

// The interruption at the entry: "*Unterbrochen*" at the print position,
// with no line end before it and no location, then as the report.
[[noreturn]] void ReportInterruption(Console& console);

}  // namespace tarnovik
