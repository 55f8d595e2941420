#pragma once
// The failure report, the one way a failure ends the run. The code that
// fails only names its site; the handler installed by the top of the
// program decides how the report is shown and how the run ends (a run with
// a console installs one that writes it at the print position and waits for
// a key). Without one, the report goes to standard output as it stands.

#include <cstddef>
#include <string_view>

#include "failure/site.h"

namespace tarnovik {

// The report's line without its line ends, in code page 437: the message,
// then " in Modul TARNOVIK an Adresse BBBB:OOOO". Made in place, without
// allocating: a report must be possible when memory has run out.
class FailureReportLine {
 public:
  explicit FailureReportLine(FailureSite site);
  std::string_view Text() const { return {text_, size_}; }
  // The location part alone: "BBBB:OOOO", upper-case hexadecimal.
  std::string_view Location() const { return Text().substr(size_ - kLocationLength); }

  static constexpr std::size_t kLocationLength = 9;

 private:
  char text_[96];
  std::size_t size_ = 0;
};

// Shows the report and ends the run; must not return, and must not need
// memory that may have run out. (It may throw in tests that drive whole runs
// in their own process; the program's never do.)
using FailureHandler = void (*)(FailureSite site);

// Installs a handler, or the default one for nullptr, and returns the one
// it replaces.
FailureHandler SetFailureHandler(FailureHandler handler);

// A handler for the scope's lifetime, the one it replaced put back after.
class ScopedFailureHandler {
 public:
  explicit ScopedFailureHandler(FailureHandler handler) : previous_(SetFailureHandler(handler)) {}
  ~ScopedFailureHandler() { SetFailureHandler(previous_); }
  ScopedFailureHandler(const ScopedFailureHandler&) = delete;
  ScopedFailureHandler& operator=(const ScopedFailureHandler&) = delete;

 private:
  FailureHandler previous_;
};

// Hands the failure to the installed handler. Callable from any thread and
// from inside any library (GMP's allocation, new): it neither returns nor
// throws back through them. The first report of any thread wins; a failure
// on another thread meanwhile waits until the process has gone, and one met
// by the report itself (on its own thread) ends the run at once, without
// writing more, through the end set below.
[[noreturn]] void ReportFailure(FailureSite site);

// How the run ends when its report fails in turn: by default the process
// exits at once; a run with a terminal ends through its own end, so that the
// terminal is put back. Reached once: a failure inside it exits at once.
void SetEndAfterFailedReport(void (*end)());

// Memory that cannot be had ends the run with the out-of-memory report at
// the site of what the run is doing (RunMemory outside any ScopedMemorySite),
// whichever thread asked for it: a failing new reports instead of throwing.
// Installed for the process by a run's scope.
void ReportFailedAllocations();

// The site an allocation that fails is reported at, for the scope's
// lifetime: the run is one sequence, so the innermost scope of it names the
// phase every thread of it works for.
class ScopedMemorySite {
 public:
  explicit ScopedMemorySite(FailureSite site);
  ~ScopedMemorySite();
  ScopedMemorySite(const ScopedMemorySite&) = delete;
  ScopedMemorySite& operator=(const ScopedMemorySite&) = delete;

 private:
  FailureSite previous_;
};

}  // namespace tarnovik
