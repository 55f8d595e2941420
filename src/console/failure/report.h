#pragma once
// The failure report, the one way a failure ends the run. The code that
// fails only names its site; the handler the program installs decides how
// the report is shown and how the run ends (the console installs one that
// writes it at the print position and waits for a key).

#include <string>

#include "console/failure/site.h"

namespace tarnovik {

// The report's line, in code page 437, without its line ends:
// message, " in Modul TARNOVIK an Adresse BBBB:OOOO".
std::string FailureReportLine(FailureSite site);

// The location part: "BBBB:OOOO", upper-case hexadecimal.
std::string FailureLocation(FailureSite site);

// Shows the report and ends the run; must not return (it may throw, in tests).
using FailureHandler = void (*)(FailureSite site);

// Installs a handler, or the default one for nullptr, and returns the one
// it replaces. The default writes the line end, the line and a line end
// (CR LF, code page 437) to standard output and exits with status 0.
FailureHandler SetFailureHandler(FailureHandler handler);

// Hands the failure to the installed handler. Callable from any thread: the
// first report ends the run, and any other waits until the process has gone.
[[noreturn]] void ReportFailure(FailureSite site);

}  // namespace tarnovik
