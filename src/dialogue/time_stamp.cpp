#include "dialogue/time_stamp.h"

#include <cstdio>

namespace tarnovik {

std::string FormatTimeStamp(const ClockReading& reading) {
  int hours = reading.hours, minutes = reading.minutes, seconds = reading.seconds;
  if (reading.hundredths >= 50) ++seconds;
  if (seconds >= 60) {
    seconds -= 60;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes -= 60;
    ++hours;
  }
  char text[40];  // room for any int, though a clock gives two digits each
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

std::string TimeStamp(Console& console) { return FormatTimeStamp(console.Now()); }

}  // namespace tarnovik
