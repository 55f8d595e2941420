#include "failure/report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tarnovik {
namespace {

// No console to show the report on: it goes to standard output as it stands.
// _Exit, as the report may come from a worker thread while others still run.
void ReportToStandardOutput(FailureSite site) {
  const FailureReportLine line(site);
  std::fputs("\r\n", stdout);
  std::fwrite(line.Text().data(), 1, line.Text().size(), stdout);
  std::fputs("\r\n", stdout);
  std::fflush(nullptr);
  std::_Exit(0);
}

std::atomic<FailureHandler> installed{&ReportToStandardOutput};

std::mutex reporting;

void Append(char* text, std::size_t& size, std::string_view piece) {
  std::memcpy(text + size, piece.data(), piece.size());
  size += piece.size();
}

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
  const std::lock_guard<std::mutex> onlyOne(reporting);
  installed.load()(site);
  std::_Exit(0);  // a handler that returns still ends the run
}

}  // namespace tarnovik
