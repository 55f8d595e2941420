#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "console/cp437.h"
#include "console/end_of_run.h"
#include "console/failure.h"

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
  std::this_thread::sleep_for(kPauseBeforeKeyWait);
  console.DiscardTypeAhead();
  console.TakeKey();
  WriteLineEnd(console);
}

// Without a console there is nobody to wait for: the report goes to the
// process's standard output as it stands.
void WriteToStdout(const std::string& cp437) {
  const std::string bytes = Cp437ToUtf8(cp437);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Worker threads of the evaluation can fail too: the first report ends the
// run, and any other waits here until the process has gone.
std::mutex reporting;

}  // namespace

void ReportFailure(FailureSite site) {
  const std::lock_guard<std::mutex> onlyOne(reporting);
  Console* console = InstalledConsole();
  if (!console) {
    WriteToStdout(FailureReportText(site));
    EndRun();
  }
  console->SetCursor(CursorShape::Hidden);
  WriteLineEnd(*console);
  WriteCharacters(*console, DescribeFailure(site).message);
  WriteCharacters(*console, " in ");
  WriteCharacters(*console, "Modul ");
  WriteCharacters(*console, "TARNOVIK");
  WriteCharacters(*console, " an Adresse ");
  WriteCharacters(*console, FailureLocation(site));
  WriteLineEnd(*console);
  WaitAfterReport(*console);
  EndRun();
}

void ReportInterruption() {
  Console* console = InstalledConsole();
  if (!console) {
    WriteToStdout(std::string(kInterrupted));
    EndRun();
  }
  console->SetCursor(CursorShape::Hidden);
  WriteCharacters(*console, kInterrupted);
  WaitAfterReport(*console);
  EndRun();
}

}  // namespace tarnovik
