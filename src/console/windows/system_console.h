#pragma once
// The real process's console on Windows: the screen model shown in the
// console's screen buffer, keys from its input, the process's standard
// streams and the local clock. The one place that chooses the parts.

#include <memory>

#include "console/model/console.h"

namespace tarnovik {

std::unique_ptr<Console> MakeWindowsConsole();

// The local time of day, hundredths from the milliseconds.
ClockReading WindowsLocalClock();

}  // namespace tarnovik
