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

// Shows the report and ends the run; must not return (it may throw, in tests
// that drive whole runs in their own process).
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

// Hands the failure to the installed handler. Callable from any thread: the
// first report ends the run, and any other waits until the process has gone.
[[noreturn]] void ReportFailure(FailureSite site);

}  // namespace tarnovik
