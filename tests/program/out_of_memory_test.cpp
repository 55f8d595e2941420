// Out of memory anywhere, on any thread, at any moment: the built program
// under a preloaded allocator that makes its allocations fail on purpose
// (support/failing_malloc/): the N-th one from main on and every later one,
// or the N-th alone, N swept over a whole run of 131051 digits, on one
// processor and on all, redirected and on a pseudo-terminal. Every run ends
// with exactly one out-of-memory report, what was written before it kept,
// exit status 0, no abort, and the terminal as it was found.

#include <sched.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/dialogue/transcripts.h"
#include "support/files.h"
#include "support/processors.h"
#include "support/pty/program_run.h"
#include "support/temporary_directory.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik::terminal_tests {
namespace {

const std::string kOutOfMemory{testing::expected::outOfMemory};
// A report line up to its location.
const std::string kOutOfMemoryReport = testing::ReportLine(testing::expected::outOfMemory, "");
// Where running out of memory is reported: the sum, the term, the big
// integers, and what else the run needs.
const std::set<std::string> kMemorySites = {"1C3A:0158", "1C3A:0177", "1C3A:0236", "1A05:0114"};
constexpr int kDigits = 131051;

int RowsStartingWith(const VtermScreen& screen, const std::string& text) {
  int rows = 0;
  for (int row = 1; row <= 25; ++row) rows += screen.RowText(row).starts_with(text) ? 1 : 0;
  return rows;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The process's processors narrowed to one for the scope, so that the
// program started meanwhile inherits them and its engine runs on one thread.
class OneProcessor {
 public:
  explicit OneProcessor(bool narrow) : narrow_(narrow) {
    if (!narrow_) return;
    sched_getaffinity(0, sizeof saved_, &saved_);
    const cpu_set_t one = testing::FirstProcessors(saved_, 1);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() {
    if (narrow_) sched_setaffinity(0, sizeof saved_, &saved_);
  }

 private:
  bool narrow_;
  cpu_set_t saved_{};
};

struct Failing {
  long allocation = -1;  // the first that fails; -1: none
  bool later = false;    // every later one too
};

std::vector<std::string> Environment(const Failing& failing, const std::string& counts) {
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                          std::string("LD_PRELOAD=") + TARNOVIK_FAILING_MALLOC};
  if (failing.allocation > 0) environment.push_back("TARNOVIK_FAIL_ALLOCATION=" + std::to_string(failing.allocation));
  if (failing.later) environment.push_back("TARNOVIK_FAIL_LATER=1");
  if (!counts.empty()) environment.push_back("TARNOVIK_ALLOCATIONS=" + counts);
  return environment;
}

struct RedirectedRun {
  std::optional<int> status;
  std::string output;  // standard output, time stamps masked
  std::string errors;  // standard error
};

// x, the count and Enter, x for the final wait, from a pipe; standard output a file.
RedirectedRun RunRedirected(const Failing& failing, const std::string& counts = {}) {
  const testing::TemporaryDirectory directory("tarnovik-memory");
  PtyOptions options;
  options.noTerminal = true;
  options.stdinFromPipe = true;
  options.stdoutFile = (directory.path() / "out").string();
  std::ofstream(options.stdoutFile).flush();  // the file the program's standard output is opened on
  options.environment = Environment(failing, counts);
  RedirectedRun run;
  {
    PtySession session(TARNOVIK_PROGRAM, options);
    session.Type("x" + std::to_string(kDigits) + "\rx");
    session.CloseInput();
    run.status = session.WaitForExit(std::chrono::seconds(60));
    run.errors = session.RedirectedOutput();
  }
  run.output = testing::MaskTimeStamps(testing::ReadFile(options.stdoutFile));
  return run;
}

// The N to try, among a run's `total` allocations: each of the first ones,
// where the console and the sizing are made, then spread evenly on a
// logarithmic scale to the last.
std::vector<long> Sweep(long total, int spread) {
  std::set<long> ns;
  for (long n = 1; n <= 20; ++n) ns.insert(n);
  for (int i = 0; i <= spread; ++i)
    ns.insert(std::max(1L, std::lround(std::pow(static_cast<double>(total), static_cast<double>(i) / spread))));
  ns.insert(total);
  return {ns.begin(), ns.end()};
}

struct Mode {
  bool oneProcessor;
  bool later;
};

std::string DescribeMode(const Mode& mode, long n) {
  return std::string(mode.oneProcessor ? "one processor" : "all processors") + ", allocation " +
         std::to_string(n) + (mode.later ? " and every later one" : " alone") + " fails";
}

class RedirectedOutOfMemoryTest : public ::testing::TestWithParam<Mode> {};

TEST_P(RedirectedOutOfMemoryTest, OneReportAfterWhatWasWritten) {
  const Mode mode = GetParam();
  const OneProcessor processors(mode.oneProcessor);
  const testing::TemporaryDirectory directory("tarnovik-memory-count");
  const std::string counts = (directory.path() / "count").string();
  // The whole run without a failure: what it writes, and how many
  // allocations it makes.
  const RedirectedRun whole = RunRedirected({}, counts);
  ASSERT_TRUE(ExitedWithZero(whole.status)) << Describe(whole.status);
  const long total = std::atol(testing::ReadFile(counts).c_str());
  ASSERT_GT(total, 1000) << "the allocations were not counted";
  for (const long n : Sweep(total, 30)) {
    const RedirectedRun run = RunRedirected({n, mode.later});
    SCOPED_TRACE(DescribeMode(mode, n));
    ASSERT_TRUE(ExitedWithZero(run.status)) << Describe(run.status);
    EXPECT_EQ(run.errors, "");
    // A library may do without what it asked for (the C library's time
    // zone, a stream's buffer): then the run is the whole run, unchanged.
    if (run.output == whole.output) continue;
    // Otherwise exactly one report, at the end, right after what was written
    // before it: a part of the whole run's output.
    ASSERT_EQ(Occurrences(run.output, kOutOfMemory), 1u) << run.output.substr(0, 400);
    const std::size_t report = run.output.rfind("\r\n" + kOutOfMemoryReport);
    ASSERT_NE(report, std::string::npos) << run.output;
    EXPECT_TRUE(whole.output.starts_with(run.output.substr(0, report))) << run.output.substr(0, report);
    const std::string location = run.output.substr(report + 2 + kOutOfMemoryReport.size());
    EXPECT_TRUE(location.size() == 11 && location.ends_with("\r\n") && kMemorySites.count(location.substr(0, 9)))
        << location;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RedirectedOutOfMemoryTest,
                         ::testing::Values(Mode{true, true}, Mode{true, false}, Mode{false, true}, Mode{false, false}),
                         [](const auto& info) {
                           return std::string(info.param.oneProcessor ? "OneProcessor" : "AllProcessors") +
                                  (info.param.later ? "FromThenOn" : "Once");
                         });

class TerminalOutOfMemoryTest : public ::testing::TestWithParam<Mode> {};

// On the terminal the report waits for a key, once; then the terminal is as
// it was found. A failure before the screen is drawn reports as it would
// redirected, without a wait.
TEST_P(TerminalOutOfMemoryTest, OneReportOneWaitAndTheTerminalAsFound) {
  const Mode mode = GetParam();
  const OneProcessor processors(mode.oneProcessor);
  for (const long n : Sweep(60000, 10)) {
    SCOPED_TRACE(DescribeMode(mode, n));
    PtyOptions options;
    options.environment = Environment({n, mode.later}, {});
    PtySession session(TARNOVIK_PROGRAM, options);
    const auto ended = [&] {
      siginfo_t info{};
      return ::waitid(P_PID, static_cast<id_t>(session.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == session.Pid();
    };
    // The title screen's wait, unless the report came before it.
    session.WaitFor([&](const VtermScreen& screen) {
      return testing::Trimmed(screen, 23) == kContinueLine || RowsStartingWith(screen, kPressAnyKey) > 0 || ended();
    });
    session.Type("x" + std::to_string(kDigits) + "\r");
    // The report's key wait; the end, where there is none; or, where a
    // library did without what it asked for, the whole run at its final
    // wait (the end time stamp on row 23, the print position on row 24).
    bool waiting = false, whole = false;
    const auto waitingOrGone = [&](const VtermScreen& screen) {
      waiting = RowsStartingWith(screen, kPressAnyKey) > 0;
      whole = IsTimeStamp(testing::Trimmed(screen, 23)) && testing::Trimmed(screen, 24).empty() &&
              RowsStartingWith(screen, kOutOfMemoryReport) == 0;
      return waiting || whole || ended();
    };
    ASSERT_TRUE(session.WaitFor(waitingOrGone, std::chrono::seconds(30)));
    if (waiting || whole) {
      session.Settle();
      session.Type(" ");
    }
    const std::optional<int> status = session.WaitForExit();
    ASSERT_TRUE(ExitedWithZero(status)) << Describe(status);
    EXPECT_EQ(RowsStartingWith(session.screen(), kOutOfMemoryReport), whole ? 0 : 1)
        << testing::Trimmed(session.screen(), 1);
    EXPECT_LE(RowsStartingWith(session.screen(), kPressAnyKey), 1);
    EXPECT_TRUE(SettingsAsAtStart(session));
    EXPECT_TRUE(session.screen().CursorVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalOutOfMemoryTest,
                         ::testing::Values(Mode{true, true}, Mode{false, true}, Mode{false, false}),
                         [](const auto& info) {
                           return std::string(info.param.oneProcessor ? "OneProcessor" : "AllProcessors") +
                                  (info.param.later ? "FromThenOn" : "Once");
                         });

}  // namespace
}  // namespace tarnovik::terminal_tests
