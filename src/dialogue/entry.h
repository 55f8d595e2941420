#pragma once
// The digit-count entry: the prompt, the line typed and shown as it is
// edited, its conversion, and the attempts repeated until one is accepted.

#include <cstdint>
#include <string>

#include "console/model/console.h"

namespace tarnovik {

// Where the entry's keystrokes come from: the keyboard, or redirected
// standard input one byte at a time, carriage return or a line feed as
// Enter (a line feed right after a carriage return is dropped). Redirected
// input that ends here ends the run with "Eingabe nach Dateiende".
class EntryKeys {
 public:
  explicit EntryKeys(Console& console) : console_(console) {}
  Key Next();

 private:
  Console& console_;
  bool afterCarriageReturn_ = false;
};

// Reads one line, echoing it on the screen from the print position, until
// Enter; returns all of it. The print position is left at the cursor.
// Ctrl+C or Ctrl+Break ends the run through the interruption report.
std::string EditLine(Console& console, EntryKeys& keys);

// Prompts, reads and converts lines until one is accepted, and gives its
// value: the digit count.
std::int32_t AskDigitCount(Console& console);

}  // namespace tarnovik
