#pragma once

#include <string>

#include "console/model/console.h"

namespace tarnovik {

// hh:mm:ss, the hundredths rounding the seconds; the hours are not wrapped,
// so 23:59:59.50 gives 24:00:00.
std::string FormatTimeStamp(const ClockReading& reading);

// The console's clock, read once, as FormatTimeStamp gives it.
std::string TimeStamp(Console& console);

}  // namespace tarnovik
