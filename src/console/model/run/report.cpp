#include "console/model/run/report.h"

#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "console/model/run/end_of_run.h"
#include "console/model/run/scope.h"
#include "console/model/text/cp437.h"
#include "failure/report.h"

namespace tarnovik {
namespace {

// Code page 437: 0x81 is ü.
constexpr std::string_view kInterrupted = "*Unterbrochen*";
constexpr std::string_view kPressAnyKey = "Beliebige Taste zum Fortsetzen dr\x81" "cken";

// Lets the keystroke that caused the report settle before type-ahead goes.
constexpr std::chrono::milliseconds kPauseBeforeKeyWait{100};

void WriteCharacters(Console& console, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) console.Print(text.substr(i, 1), false);
}

void WriteLineEnd(Console& console) { console.Print({}, true); }

// Only a person at the console can answer, so only then is there a wait.
void WaitAfterReport(Console& console) {
  if (!console.StdinIsConsole() || !console.StdoutIsConsole()) return;
  WriteLineEnd(console);
  WriteCharacters(console, kPressAnyKey);
  console.Flush();
  std::this_thread::sleep_for(kPauseBeforeKeyWait);
  console.DiscardTypeAhead();
  console.TakeKey();
  WriteLineEnd(console);
}

// The report of a run whose console is not there yet, as it would go to
// redirected output.
[[noreturn]] void ReportOnStandardOutput(FailureSite site) {
  const FailureReportLine line(site);
  char utf8[kMostUtf8Bytes * sizeof(FailureReportLine) + 4] = "\r\n";
  std::size_t taken = 0;
  std::size_t size = 2 + Cp437ToUtf8(line.Text(), utf8 + 2, sizeof utf8 - 4, taken);
  utf8[size++] = '\r';
  utf8[size++] = '\n';
  for (std::size_t written = 0; written < size;) {
    const ssize_t n = ::write(STDOUT_FILENO, utf8 + written, size - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  EndRun();
}

}  // namespace

void ReportOnConsole(FailureSite site) {
  Console* console = RunConsole();
  if (!console) ReportOnStandardOutput(site);
  console->SetCursor(CursorShape::Hidden);
  WriteLineEnd(*console);
  WriteCharacters(*console, FailureReportLine(site).Text());
  WriteLineEnd(*console);
  WaitAfterReport(*console);
  EndRun();
}

void ReportInterruption(Console& console) {
  console.SetCursor(CursorShape::Hidden);
  WriteCharacters(console, kInterrupted);
  WaitAfterReport(console);
  EndRun();
}

}  // namespace tarnovik
