// ExpectReport where no child process can be had (WebAssembly has no fork):
// the run goes on in the test's own process, its standard output redirected
// to memory, and the end of the run comes back as an exception. The report
// must then come from the test's own thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/model/model_console.h"
#include "support/console/memory_console.h"
#include "support/console/run_scope.h"
#include "support/failure/expect_report.h"

namespace tarnovik::testing {

void ExpectReport(const std::function<void()>& run, std::string_view utf8Report) {
  auto streams = std::make_unique<MemoryStreams>();
  MemoryStreams& output = *streams;
  output.stdinIsConsole = false;
  output.stdoutIsConsole = false;
  ConsoleParts parts;
  parts.keys = std::make_unique<ScriptedKeys>();
  parts.renderer = std::make_unique<NullRenderer>();
  parts.streams = std::move(streams);
  parts.clock = [] { return ClockReading{12, 0, 0, 0}; };
  ModelConsole console(std::move(parts));
  {
    const RunScope scope(console);
    EXPECT_THROW(run(), RunEnded) << "the run did not end";
  }
  EXPECT_EQ(output.stdoutBytes, utf8Report);
}

}  // namespace tarnovik::testing
