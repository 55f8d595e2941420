// tarnovik for the Windows console: computes pi to the number of digits
// asked for and lists it. No arguments, no settings.

#include "console/model/run/scope.h"
#include "console/windows/system_console.h"
#include "dialogue/main_sequence.h"

int main() {
  tarnovik::RunScope run;  // first, so that even the console's making is covered
  const auto console = tarnovik::MakeWindowsConsole();
  run.Attach(*console);
  tarnovik::RunMainSequence(*console);
}
