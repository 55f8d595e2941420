#include "dialogue/main_sequence.h"

#include "console/model/run/end_of_run.h"
#include "dialogue/entry.h"
#include "dialogue/result.h"
#include "dialogue/texts.h"
#include "dialogue/time_stamp.h"
#include "pi/definition/series.h"
#include "pi/definition/sizing.h"
#include "pi/definition/state.h"

namespace tarnovik {
namespace {

constexpr int kLightGreen = 10;
constexpr int kRed = 4;

// Sets the colours, clears the screen and prints the four title texts.
void ShowTitleScreen(Console& console) {
  console.SetColours(kLightGreen, kRed);
  // The first thing drawn is the red screen: nothing of the model's state
  // before it reaches the terminal.
  console.Clear();
  console.SetCursor(CursorShape::Hidden);
  // The line end after the last text, on row 24, scrolls the screen by one:
  // the texts end up one row above the rows they are printed on.
  console.MoveToRow(10);
  console.Print(TitleLine, true);
  console.MoveToRow(12);
  console.Print(FormulaLine, true);
  console.MoveToRow(20);
  console.Print(CreditLine, true);
  console.MoveToRow(24);
  console.Print(ContinueLine, true);
}

// Takes one key press and discards it; Ctrl+Break does not count. With
// standard input redirected it takes one byte, whatever it is, and the end of
// the input ends the run.
void WaitForKey(Console& console) {
  console.SetCursor(CursorShape::Hidden);
  if (!console.StdinIsConsole()) {
    if (!console.ReadStdinKeystroke()) EndRun();
    return;
  }
  while (console.TakeKey().kind == Key::Kind::Break) {
  }
}

}  // namespace

void RunMainSequence(Console& console) {
  ShowTitleScreen(console);
  WaitForKey(console);
  console.Clear();
  const std::int32_t Digits = AskDigitCount(console);
  PiState state = SizeAndAllocate(Digits);
  console.Print(TimeStamp(console), true);
  console.Flush();  // the start time stamp shows while the evaluation runs
  EvaluateSeries(state);
  PrintResult(console, state.Sum, state.TopLimb);
  WaitForKey(console);
  EndRun();
}

}  // namespace tarnovik
