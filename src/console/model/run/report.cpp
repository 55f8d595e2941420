#include "console/model/run/report.h"

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "console/model/run/end_of_run.h"
#include "console/model/run/scope.h"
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

}  // namespace

void ReportOnConsole(FailureSite site) {
  Console* console = RunConsole();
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
