#include "failure/report.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace tarnovik {
namespace {

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return;  // nowhere to write it: the exit status stays 0 as for any report
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// No console to show the report on: it goes to standard output as it stands,
// written at once. _Exit, as the report may come from a worker thread while
// others still run.
void ReportToStandardOutput(FailureSite site) {
  const FailureReportLine line(site);
  std::fflush(stdout);
  WriteOut("\r\n");
  WriteOut(line.Text());
  WriteOut("\r\n");
  std::_Exit(0);
}

std::atomic<FailureHandler> installed{&ReportToStandardOutput};

// The thread whose report runs; empty until the first.
std::atomic<std::thread::id> reporter{};

std::atomic<FailureSite> memorySite{FailureSite::RunMemory};

std::atomic<void (*)()> endAfterFailedReport{nullptr};

void Append(char* text, std::size_t& size, std::string_view piece) {
  std::memcpy(text + size, piece.data(), piece.size());
  size += piece.size();
}

void OnFailedAllocation() { ReportFailure(memorySite.load()); }

}  // namespace

FailureReportLine::FailureReportLine(FailureSite site) {
  const FailureInfo& info = DescribeFailure(site);
  static_assert(sizeof text_ > kLongestMessage + 30 + kLocationLength, "room for the longest report line");
  Append(text_, size_, info.message);
  Append(text_, size_, " in ");
  Append(text_, size_, "Modul ");
  Append(text_, size_, "TARNOVIK");
  Append(text_, size_, " an Adresse ");
  char location[kLocationLength + 1];
  std::snprintf(location, sizeof location, "%04X:%04X", info.block, info.offset);
  Append(text_, size_, {location, kLocationLength});
}

FailureHandler SetFailureHandler(FailureHandler handler) {
  return installed.exchange(handler ? handler : &ReportToStandardOutput);
}

void ReportFailure(FailureSite site) {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id none{};
  if (!reporter.compare_exchange_strong(none, self)) {
    // The report met a failure of its own (memory once more): what it has
    // shown stands, and the run ends now.
    if (none == self) {
      if (void (*end)() = endAfterFailedReport.exchange(nullptr)) end();
      std::_Exit(0);
    }
    // Another thread reports: this one waits for the end it brings.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  struct Done {  // a handler that throws (in tests) leaves the next report free
    ~Done() { reporter.store(std::thread::id{}); }
  } done;
  installed.load()(site);
  std::_Exit(0);  // a handler that returns still ends the run
}

void SetEndAfterFailedReport(void (*end)()) { endAfterFailedReport.store(end); }

void ReportFailedAllocations() { std::set_new_handler(&OnFailedAllocation); }

ScopedMemorySite::ScopedMemorySite(FailureSite site) : previous_(memorySite.exchange(site)) {}

ScopedMemorySite::~ScopedMemorySite() { memorySite.store(previous_); }

}  // namespace tarnovik
