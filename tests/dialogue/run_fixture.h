#pragma once
// Whole runs on the in-memory console, ended by an exception in place of
// the process's exit.

#include <gtest/gtest.h>

#include <string>

#include "../console/screen_printing.h"
#include "console/end_of_run.h"
#include "console/memory_console.h"
#include "dialogue/main_sequence.h"

namespace tarnovik {

class InMemoryRun : public ::testing::Test {
 protected:
  InMemoryRun() {
    SetEndRunThrows(true);
    InstallConsole(&console);
  }
  ~InMemoryRun() override {
    InstallConsole(nullptr);
    SetEndRunThrows(false);
  }

  void Run() { EXPECT_THROW(RunMainSequence(console), RunEnded); }
  std::string Row(int row) const { return console.screen().RowText(row); }

  MemoryConsole console;
};

}  // namespace tarnovik
