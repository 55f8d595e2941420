#include "console/failure/report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tarnovik {
namespace {

// No console to show the report on: it goes to standard output as it stands.
// _Exit, as the report may come from a worker thread while others still run.
void ReportToStandardOutput(FailureSite site) {
  const std::string report = "\r\n" + FailureReportLine(site) + "\r\n";
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(nullptr);
  std::_Exit(0);
}

std::atomic<FailureHandler> installed{&ReportToStandardOutput};

std::mutex reporting;

}  // namespace

std::string FailureLocation(FailureSite site) {
  const FailureInfo& info = DescribeFailure(site);
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X", info.block, info.offset);
  return location;
}

std::string FailureReportLine(FailureSite site) {
  std::string line(DescribeFailure(site).message);
  line += " in ";
  line += "Modul ";
  line += "TARNOVIK";
  line += " an Adresse ";
  line += FailureLocation(site);
  return line;
}

FailureHandler SetFailureHandler(FailureHandler handler) {
  return installed.exchange(handler ? handler : &ReportToStandardOutput);
}

void ReportFailure(FailureSite site) {
  const std::lock_guard<std::mutex> onlyOne(reporting);
  installed.load()(site);
  std::_Exit(0);  // a handler that returns still ends the run
}

}  // namespace tarnovik
