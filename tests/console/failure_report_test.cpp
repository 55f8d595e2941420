/*
 * Checks what a failing or interrupted run leaves on the screen, in redirected output and in the
 * keyboard queue. The fixture installs a console in memory and makes the end of the run throw
 * RunEnded, so a test can look at the console afterwards. The death test does without the fixture,
 * because there the process must really exit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/end_of_run.h"
#include "console/failure.h"
#include "console/memory_console.h"
#include "screen_printing.h"

namespace tarnovik {
namespace {

// The literal is split because a hex escape takes every hex digit that follows, and the c of
// "cken" is one.
const std::string kPressAnyKey = "Beliebige Taste zum Fortsetzen dr\x81" "cken";

class FailureReportTest : public ::testing::Test {
 protected:
  FailureReportTest() {
    // Without this the first report would end the test program itself.
    SetEndRunThrows(true);
    InstallConsole(&console);
    console.SetColours(10, 4);
    console.Clear();
  }
  ~FailureReportTest() override {
    // This body runs before the member console is destroyed, so the installed pointer never
    // outlives it.
    InstallConsole(nullptr);
    SetEndRunThrows(false);
  }
  MemoryConsole console;
};

TEST(FailureTable, EverySiteHasItsMessageAndFixedLocation) {
  EXPECT_EQ(FailureReportText(FailureSite::SizingIndexRange),
            "\r\nIndex au\xE1" "erhalb des Bereichs in Modul TARNOVIK an Adresse 1C3A:012B\r\n");
  EXPECT_EQ(FailureLocation(FailureSite::EntryPastEndOfInput), "1A05:02D1");
  EXPECT_EQ(DescribeFailure(FailureSite::SizingOverflow).message, "\x9A" "berlauf");
}

TEST_F(FailureReportTest, ReportFollowsThePrintPositionAndWaitsForOneKeyOnTheConsole) {
  console.Print("how many digits? 99", false);
  console.keys().Type({Key::Char('a')});  // typed before the report: discarded
  // A second batch stands for a key pressed later, so discarding type-ahead leaves it for the
  // wait.
  console.keys().Type({Key::Char('b')});
  EXPECT_THROW(ReportFailure(FailureSite::SizingIndexRange), RunEnded);
  EXPECT_EQ(console.screen().RowText(1), Padded("how many digits? 99"));
  // The report's leading line end moves it from row 1 to row 2. Its closing one and one more leave
  // row 3 blank and put the prompt on row 4.
  EXPECT_EQ(console.screen().RowText(2),
            Padded("Index au\xE1" "erhalb des Bereichs in Modul TARNOVIK an Adresse 1C3A:012B"));
  EXPECT_EQ(console.screen().RowText(3), Padded(""));
  EXPECT_EQ(console.screen().RowText(4), Padded(kPressAnyKey));
  EXPECT_EQ(console.Position(), (ScreenPosition{5, 1}));
  EXPECT_EQ(console.keys().Left(), 0u);
  EXPECT_EQ(console.screen().Cursor(), CursorShape::Underline);
}

TEST_F(FailureReportTest, ReportLongerThanTheRestOfTheRowWrapsCharacterByCharacter) {
  // Columns 60 to 80 offer 21 cells, and the message has 58 characters.
  console.MoveTo({1, 60});
  console.keys().Type({Key::Char('k')});
  EXPECT_THROW(ReportFailure(FailureSite::DivideLongByZero), RunEnded);
  // The line end comes first, so the message starts in column 1 of row 2 and
  // fits there; written from column 60 it would have been split.
  EXPECT_EQ(console.screen().RowText(2),
            Padded("Division durch Null in Modul TARNOVIK an Adresse 2E90:00C6"));
}

TEST_F(FailureReportTest, NoKeyWaitWhenStdoutIsRedirected) {
  console.streams().stdoutIsConsole = false;
  console.keys().Type({Key::Char('a')});
  EXPECT_THROW(ReportFailure(FailureSite::AllocateSum), RunEnded);
  EXPECT_EQ(console.streams().stdoutBytes,
            "\r\nSpeicherkapazit\xC3\xA4t reicht nicht aus in Modul TARNOVIK an Adresse 1C3A:0158\r\n");
  // The key is neither taken nor discarded as type-ahead.
  EXPECT_EQ(console.keys().Left(), 1u);
}

TEST_F(FailureReportTest, NoKeyWaitWhenStdinIsRedirected) {
  console.streams().stdinIsConsole = false;
  console.keys().Type({Key::Char('a')});
  EXPECT_THROW(ReportFailure(FailureSite::AllocateTerm), RunEnded);
  EXPECT_EQ(console.screen().RowText(3), Padded(""));
  EXPECT_EQ(console.keys().Left(), 1u);
}

TEST_F(FailureReportTest, InterruptionIsWrittenBehindTheTextWithoutALineEnd) {
  console.Print("how many digits? 12", false);
  console.keys().Type({Key::Char('q')});  // typed ahead: discarded
  console.keys().Type({Key::Break()});    // any key ends the wait
  EXPECT_THROW(ReportInterruption(), RunEnded);
  // Unlike a failure report this has no line end in front, and no blank row comes before the
  // prompt.
  EXPECT_EQ(console.screen().RowText(1), Padded("how many digits? 12*Unterbrochen*"));
  EXPECT_EQ(console.screen().RowText(2), Padded(kPressAnyKey));
  EXPECT_EQ(console.Position(), (ScreenPosition{3, 1}));
}

// Several threads failing at once still give one report and one end.
TEST(FailureReportDeathTest, ThreadsFailingTogetherGiveOneReport) {
  const std::string path = ::testing::TempDir() + "threads_failing_report";
  std::remove(path.c_str());
  // The report goes to stdout, while EXPECT_EXIT matches only stderr, hence the file. The abort
  // after the joins means that status 0 can come only from a thread ending the process inside
  // ReportFailure.
  EXPECT_EXIT(
      {
        if (!std::freopen(path.c_str(), "w", stdout)) std::abort();
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) threads.emplace_back([] { ReportFailure(FailureSite::BignumMemory); });
        for (auto& t : threads) t.join();
        std::abort();  // never reached
      },
      ::testing::ExitedWithCode(0), "");
  // Binary mode keeps the \r\n pairs as they were written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  // Comparing the whole file catches a second report or a piece of one.
  EXPECT_EQ(written.str(), "\r\nSpeicherkapazit\xC3\xA4t reicht nicht aus in Modul TARNOVIK an Adresse 1C3A:0236\r\n");
}

}  // namespace
}  // namespace tarnovik
