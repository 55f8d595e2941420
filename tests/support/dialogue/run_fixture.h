#pragma once
// Whole runs on the in-memory console, ended by an exception in place of
// the process's exit.

#include <gtest/gtest.h>

#include <string>

#include "dialogue/main_sequence.h"
#include "support/console/memory_console.h"
#include "support/console/run_scope.h"
#include "support/console/screen_printing.h"

namespace tarnovik {

class InMemoryRun : public ::testing::Test {
 protected:
  void Run() { EXPECT_THROW(RunMainSequence(console), testing::RunEnded); }
  std::string Row(int row) const { return console.screen().RowText(row); }

  MemoryConsole console;
  testing::RunScope run{console};
};

}  // namespace tarnovik
