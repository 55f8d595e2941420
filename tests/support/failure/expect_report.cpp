#include "support/failure/expect_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/model/run/scope.h"
#include "console/model/model_console.h"
#include "console/tty/system_console.h"
#include "support/console/memory_console.h"
#include "support/files.h"

namespace tarnovik::testing {
namespace {

// The program's console, but for its keyboard and screen: standard output,
// once it is a file, takes every text as it does in a redirected run.
std::unique_ptr<Console> StandardStreamsConsole() {
  ConsoleParts parts;
  parts.keys = std::make_unique<ScriptedKeys>();
  parts.renderer = std::make_unique<NullRenderer>();
  parts.streams = std::make_unique<SystemStreams>(false, nullptr);
  parts.clock = [] { return ClockReading{12, 0, 0, 0}; };
  return std::make_unique<ModelConsole>(std::move(parts));
}

// A directory of this test process's own, so that runs side by side (two
// build trees' suites) never share a report file. The death tests' children,
// which run the test anew, find it in the environment they inherit.
const std::string& ReportDirectory() {
  static const std::string directory = [] {
    constexpr const char* kVariable = "TARNOVIK_TEST_REPORT_DIRECTORY";
    if (const char* inherited = std::getenv(kVariable)) return std::string(inherited);
    std::string made = ::testing::TempDir() + "tarnovik_reports_XXXXXX";
    if (::mkdtemp(made.data()) == nullptr) return ::testing::TempDir();
    made += '/';
    ::setenv(kVariable, made.c_str(), 1);
    // The exit hook is registered while `directory` is being made, so it
    // runs after `directory` is destroyed: it keeps a copy of its own.
    static std::string removed;
    removed = made;
    std::atexit([] { ::rmdir(removed.c_str()); });
    return made;
  }();
  return directory;
}

}  // namespace

void ExpectReport(const std::function<void()>& run, std::string_view utf8Report) {
  // Named by the test and the count of reports in it so far, the same in the
  // child, which runs that one test anew up to here.
  static std::string lastTest;
  static int reports = 0;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  if (name != lastTest) {
    lastTest = name;
    reports = 0;
  }
  const std::string path = ReportDirectory() + name + "_" + std::to_string(reports++);
  std::remove(path.c_str());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!std::freopen(path.c_str(), "w", stdout)) std::abort();
        const std::unique_ptr<Console> console = StandardStreamsConsole();
        const RunScope scope(*console);
        run();
        std::abort();  // never reached: the report ends the run
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(path), utf8Report);
  std::remove(path.c_str());
}

}  // namespace tarnovik::testing
