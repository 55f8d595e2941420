#pragma once
// The program's whole course, once, straight through.

#include "console/model/console.h"

namespace tarnovik {

// Title screen, key wait, digit-count entry, sizing, start time stamp,
// evaluation, listing, key wait, end. Ends the run; never returns.
[[noreturn]] void RunMainSequence(Console& console);

}  // namespace tarnovik
