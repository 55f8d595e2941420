#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console/cp437.h"
#include "console/failure.h"

namespace tarnovik {
namespace {

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody reads any more: nothing left to tell
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void ReportFailure(FailureSite site) {
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, Cp437ToUtf8(FailureReportText(site)));
  // The key wait that follows a report on the console goes here.
  std::exit(0);
}

}  // namespace tarnovik
