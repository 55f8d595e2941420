#pragma once
// The program's whole course, once, straight through.

#include "console/console.h"

namespace tarnovik {

// Title screen, key wait, digit-count entry, sizing, start time stamp,
// evaluation, listing, key wait, end. Ends the run; never returns.
[[noreturn]] void RunMainSequence(Console& console);

// Sets the colours, clears the screen and prints the four title texts.
void ShowTitleScreen(Console& console);

// Takes one key press and discards it; Ctrl+Break does not count. With
// standard input redirected it takes one byte, whatever it is, and the end of
// the input ends the run.
void WaitForKey(Console& console);

}  // namespace tarnovik
