/*
 * Checks how a failure ends the run: the report's text and place on the screen, the wait for a
 * key, and the form it takes with redirected streams or without a console. The fixture holds a
 * console and a RunScope, and its tests see the end of the run as a RunEnded exception. The death
 * tests do without the fixture, because there the output and the end of a real process are what
 * counts.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "console/model/run/end_of_run.h"
#include "failure/report.h"
#include "console/model/run/report.h"
#include "support/console/memory_console.h"
#include "support/console/run_scope.h"
#include "support/console/screen_printing.h"
#include "support/failure/expect_report.h"
#include "support/texts/cp437_texts.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik {
namespace {

namespace expected = testing::expected;
using testing::Cp437;
using testing::RedirectedReport;
using testing::ReportLine;

const std::string kPrompt = Cp437(expected::prompt);
const std::string kPressAnyKey = Cp437(expected::pressAnyKey);

class FailureReportTest : public ::testing::Test {
 protected:
  FailureReportTest() {
    console.SetColours(10, 4);
    console.Clear();
  }
  MemoryConsole console;
  // Declared after console because its initialiser uses it; the reverse order of destruction ends
  // the scope while the console still exists.
  testing::RunScope run{console};
};

TEST(FailureTable, EverySiteHasItsMessageAndFixedLocation) {
  EXPECT_EQ(FailureReportLine(FailureSite::SizingIndexRange).Text(),
            Cp437(ReportLine(expected::indexRange, "1C3A:012B")));
  EXPECT_EQ(FailureReportLine(FailureSite::EntryPastEndOfInput).Location(), "1A05:02D1");
  EXPECT_EQ(DescribeFailure(FailureSite::SizingOverflow).message, Cp437(expected::overflow));
}

// Without a console the report goes to standard output as it stands, code
// page 437, and the run still ends with status 0.
TEST(FailureReportDeathTest, WithoutAConsoleTheReportGoesToStandardOutput) {
  // The block runs in a child process, and EXPECT_EXIT matches its pattern against standard error
  // alone; dup2 therefore sends standard output there. The anchors ^ and $ demand that the report
  // is all that was written.
  EXPECT_EXIT(
      {
        SetFailureHandler(nullptr);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        ReportFailure(FailureSite::SizingOverflow);
      },
      ::testing::ExitedWithCode(0), "^" + Cp437(RedirectedReport(expected::overflow, "1C3A:00F4")) + "$");
}

TEST_F(FailureReportTest, ReportFollowsThePrintPositionAndWaitsForOneKeyOnTheConsole) {
  console.Print(kPrompt + "99", false);
  console.keys().Type({Key::Char('a')});  // typed before the report: discarded
  console.keys().Type({Key::Char('b')});
  EXPECT_THROW(ReportFailure(FailureSite::SizingIndexRange), testing::RunEnded);
  EXPECT_EQ(console.screen().RowText(1), Padded(kPrompt + "99"));
  EXPECT_EQ(console.screen().RowText(2), Padded(Cp437(ReportLine(expected::indexRange, "1C3A:012B"))));
  EXPECT_EQ(console.screen().RowText(3), Padded(""));
  EXPECT_EQ(console.screen().RowText(4), Padded(kPressAnyKey));
  EXPECT_EQ(console.Position(), (ScreenPosition{5, 1}));
  // Both keys are used up: a report that did not discard the a would end its wait with it and
  // leave the b.
  EXPECT_EQ(console.keys().Left(), 0u);
  EXPECT_EQ(console.screen().Cursor(), CursorShape::Underline);
}

TEST_F(FailureReportTest, ReportLongerThanTheRestOfTheRowWrapsCharacterByCharacter) {
  console.MoveTo({1, 60});
  console.keys().Type({Key::Char('k')});
  EXPECT_THROW(ReportFailure(FailureSite::DivideLongByZero), testing::RunEnded);
  // The line end comes first, so the message starts in column 1 of row 2 and
  // fits there; written from column 60 it would have been split.
  EXPECT_EQ(console.screen().RowText(2), Padded(Cp437(ReportLine(expected::divisionByZero, "2E90:00C6"))));
}

TEST_F(FailureReportTest, NoKeyWaitWhenStdoutIsRedirected) {
  console.streams().stdoutIsConsole = false;
  console.keys().Type({Key::Char('a')});
  EXPECT_THROW(ReportFailure(FailureSite::AllocateSum), testing::RunEnded);
  EXPECT_EQ(console.streams().stdoutBytes, RedirectedReport(expected::outOfMemory, "1C3A:0158"));
  // The key is still queued, so with output redirected nothing is read or discarded.
  EXPECT_EQ(console.keys().Left(), 1u);
}

TEST_F(FailureReportTest, NoKeyWaitWhenStdinIsRedirected) {
  // One redirected stream is enough to skip the wait, even with the output still on the console.
  console.streams().stdinIsConsole = false;
  console.keys().Type({Key::Char('a')});
  EXPECT_THROW(ReportFailure(FailureSite::AllocateTerm), testing::RunEnded);
  EXPECT_EQ(console.screen().RowText(3), Padded(""));
  EXPECT_EQ(console.keys().Left(), 1u);
}

TEST_F(FailureReportTest, InterruptionIsWrittenBehindTheTextWithoutALineEnd) {
  console.Print(kPrompt + "12", false);
  console.keys().Type({Key::Char('q')});  // typed ahead: discarded
  console.keys().Type({Key::Break()});    // any key ends the wait
  EXPECT_THROW(ReportInterruption(console), testing::RunEnded);
  EXPECT_EQ(console.screen().RowText(1), Padded(kPrompt + "12" + Cp437(expected::interrupted)));
  // No empty row comes before this line here, whereas a failure report leaves one.
  EXPECT_EQ(console.screen().RowText(2), Padded(kPressAnyKey));
  EXPECT_EQ(console.Position(), (ScreenPosition{3, 1}));
}

// Several threads failing at once still give one report and one end.
TEST(FailureReportDeathTest, ThreadsFailingTogetherGiveOneReport) {
  testing::ExpectReport(
      [] {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) threads.emplace_back([] { ReportFailure(FailureSite::BignumMemory); });
        // Without the joins the threads would be destroyed while joinable, which calls
        // std::terminate and could end the process before the report is out.
        for (auto& t : threads) t.join();
      },
      RedirectedReport(expected::outOfMemory, "1C3A:0236"));
}

}  // namespace
}  // namespace tarnovik
