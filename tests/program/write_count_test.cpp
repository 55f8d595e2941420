// The largest listing goes out in few large writes, on the terminal and
// redirected: the program runs with a preloaded counter of its write calls
// (support/write_count).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "support/temporary_directory.h"
#include "support/pty/program_run.h"

namespace tarnovik::terminal_tests {
namespace {

namespace fs = std::filesystem;

// At most this many writes for a whole run of the largest count.
constexpr long kMostWrites = 100;

// A row of the listing's groups: " dddd" one to fifteen times, then blanks.
bool IsGroups(const std::string& row) {
  const std::size_t end = row.find_last_not_of(' ') + 1;
  if (end == 0 || end % 5 != 0 || end > 75) return false;
  for (std::size_t i = 0; i < end; ++i)
    if (i % 5 == 0 ? row[i] != ' ' : (row[i] < '0' || row[i] > '9')) return false;
  return true;
}

class WriteCountTest : public ::testing::Test {
 protected:
  // The dynamic loader splits LD_PRELOAD at blanks, with no escape: the
  // counter is named alone and found in LD_LIBRARY_PATH, which takes them.
  PtyOptions Counted(PtyOptions options = {}) const {
    const fs::path counter = TARNOVIK_WRITE_COUNTER;
    options.environment.push_back("LD_PRELOAD=" + counter.filename().string());
    options.environment.push_back("LD_LIBRARY_PATH=" + counter.parent_path().string());
    options.environment.push_back("TARNOVIK_WRITE_COUNTS=" + countsPath_.string());
    return options;
  }

  std::map<std::string, long> Counts() const {
    std::map<std::string, long> counts;
    std::ifstream in(countsPath_);
    std::string what;
    long count = 0;
    while (in >> what >> count) counts[what] = count;
    return counts;
  }

  const testing::TemporaryDirectory directory_{"tarnovik-writes"};
  const fs::path countsPath_ = directory_.path() / "counts";
};

TEST_F(WriteCountTest, OnTheTerminalTheLargestListingTakesFewWrites) {
  PtySession session(TARNOVIK_PROGRAM, Counted());
  ASSERT_TRUE(session.WaitForRow(23, kContinueLine));
  session.Type("x131051\r");
  // The end time stamp on row 23, the groups above it.
  ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return IsTimeStamp(Trimmed(s, 23)); }, std::chrono::seconds(60)));
  EXPECT_EQ(Trimmed(session.screen(), 20).size(), 75u);
  session.Type(" ");
  ASSERT_EQ(ExitCode(session.WaitForExit()), 0);
  // Few writes, and still every row of groups went through the terminal:
  // 32763 groups make 2185 rows, each in the scrollback or on the screen.
  const VtermScreen& screen = session.screen();
  int groupRows = 0;
  for (int line = 0; line < screen.ScrollbackLines(); ++line) groupRows += IsGroups(screen.ScrollbackText(line)) ? 1 : 0;
  for (int row = 1; row <= screen.Rows(); ++row) groupRows += IsGroups(screen.RowText(row)) ? 1 : 0;
  EXPECT_EQ(groupRows, (131051 / 4 + 1 + 14) / 15);
  const std::map<std::string, long> counts = Counts();
  ASSERT_EQ(counts.count("terminal"), 1u);
  EXPECT_GT(counts.at("terminal"), 0);
  EXPECT_LE(counts.at("terminal"), kMostWrites);
  std::cout << "writes to the terminal: " << counts.at("terminal") << "\n";
}

TEST_F(WriteCountTest, RedirectedTheLargestListingTakesFewWrites) {
  PtyOptions options;
  options.noTerminal = true;
  PtySession session(TARNOVIK_PROGRAM, Counted(options));
  session.Type("x131051\r ");
  session.CloseInput();
  ASSERT_EQ(ExitCode(session.WaitForExit(std::chrono::seconds(60))), 0);
  const std::string& out = session.RedirectedOutput();
  EXPECT_NE(out.find(kResultHead + "\r\n 1415 9265 3589"), std::string::npos);
  const std::map<std::string, long> counts = Counts();
  ASSERT_EQ(counts.count("stdout"), 1u);
  EXPECT_GT(counts.at("stdout"), 0);
  EXPECT_LE(counts.at("stdout"), kMostWrites);
  std::cout << "writes to standard output: " << counts.at("stdout") << "\n";
}

}  // namespace
}  // namespace tarnovik::terminal_tests
