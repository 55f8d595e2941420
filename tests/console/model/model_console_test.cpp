/*
 * Checks the console in memory that other tests rely on: where printed and echoed text goes, how
 * scripted keys and clock readings are served, and how a run ends. Print follows stdout, to the
 * screen or to the redirected bytes, while Echo and positioning act on the screen either way.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/model/run/end_of_run.h"
#include "support/console/memory_console.h"
#include "support/console/run_scope.h"
#include "support/console/screen_printing.h"
#include "support/texts/cp437_texts.h"
#include "support/texts/expected_texts.h"

namespace tarnovik {
namespace {

namespace expected = testing::expected;
using testing::Cp437;

class ModelConsoleTest : public ::testing::Test {
 protected:
  ModelConsoleTest() {
    console.SetColours(10, 4);
    console.Clear();
  }
  MemoryConsole console;
  // Declared after console, so it is built after it and destroyed before it.
  testing::RunScope run{console};
};

TEST_F(ModelConsoleTest, PrintGoesToTheScreenWhenStdoutIsTheConsole) {
  console.Print(Cp437(expected::overflow), true);
  EXPECT_EQ(console.screen().RowText(1), Padded(Cp437(expected::overflow)));
  EXPECT_EQ(console.streams().stdoutBytes, "");
}

TEST_F(ModelConsoleTest, RedirectedStdoutGetsUtf8AndCrLfAndTheScreenNothing) {
  console.streams().stdoutIsConsole = false;
  console.Print(Cp437(expected::overflow), true);
  console.Print(Cp437(expected::pressAnyKey), false);
  console.Print({}, true);
  // The empty Print adds only the line end that closes the second text.
  EXPECT_EQ(console.streams().stdoutBytes,
            std::string(expected::overflow) + "\r\n" + std::string(expected::pressAnyKey) + "\r\n");
  EXPECT_EQ(console.screen().RowText(1), Padded(""));
  EXPECT_EQ(console.Position(), (ScreenPosition{1, 1}));
}

TEST_F(ModelConsoleTest, EchoAndPositioningActOnTheScreenWhenStdoutIsRedirected) {
  console.streams().stdoutIsConsole = false;
  console.MoveToRow(5);
  console.Echo("12", false);
  EXPECT_EQ(console.screen().RowText(5), Padded("12"));
  EXPECT_EQ(console.streams().stdoutBytes, "");
  console.Clear();
  EXPECT_EQ(console.screen().RowText(5), Padded(""));
}

TEST_F(ModelConsoleTest, EchoContinuesOnTheNextRowWithoutALineEndInFront) {
  console.MoveTo({1, 75});
  console.Echo("0123456789", false);
  // Columns 75 to 80 hold six characters; column 75 is index 74 of the row's text.
  EXPECT_EQ(console.screen().RowText(1).substr(74), "012345");
  EXPECT_EQ(console.screen().RowText(2), Padded("6789"));
}

TEST_F(ModelConsoleTest, ScriptedKeysServeTypeAheadAndDiscardOnlyIt) {
  // Each Type call is one batch: keys of a batch count as typed together, and the next batch comes
  // only later.
  console.keys().Type({Key::Char('a'), Key::Char('b')});
  console.keys().Type({Key::Char('c')});
  EXPECT_EQ(console.TakeKey(), Key::Char('a'));
  console.DiscardTypeAhead();  // 'b' goes; 'c' is not typed yet
  EXPECT_EQ(console.keys().Left(), 1u);
  EXPECT_EQ(console.TakeKey(), Key::Char('c'));
  EXPECT_EQ(console.keys().Left(), 0u);
}

TEST_F(ModelConsoleTest, AKeyboardWithNoKeysLeftEndsTheRunWithTheCursorShown) {
  console.SetCursor(CursorShape::Hidden);
  // Running out of scripted keys ends the run, so a test that scripts too few cannot hang.
  EXPECT_THROW(console.TakeKey(), testing::RunEnded);
  EXPECT_EQ(console.screen().Cursor(), CursorShape::Underline);
}

// The hook is a plain function without captures, so its count lives outside the test and is reset
// there.
int hookCalls = 0;
void CountHook() { ++hookCalls; }

TEST_F(ModelConsoleTest, EndOfRunHooksRunOnce) {
  hookCalls = 0;
  AtEndOfRun(CountHook);
  EXPECT_THROW(EndRun(), testing::RunEnded);
  // The hook was used up by the first end, so this one must not call it again.
  EXPECT_THROW(EndRun(), testing::RunEnded);
  EXPECT_EQ(hookCalls, 1);
}

TEST_F(ModelConsoleTest, ClockReadingsComeOneAfterAnotherAndTheLastStays) {
  console.SetClockReadings({{1, 2, 3, 4}, {5, 6, 7, 8}});
  EXPECT_EQ(console.Now().hours, 1);
  EXPECT_EQ(console.Now().hours, 5);
  // The third call finds no new reading and gives the second again, whose last field is 8.
  EXPECT_EQ(console.Now().hundredths, 8);
}

}  // namespace
}  // namespace tarnovik
