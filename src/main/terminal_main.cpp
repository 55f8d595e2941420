// tarnovik: computes pi to the number of digits asked for and lists it.
// No arguments, no settings.

#include "console/model/run/scope.h"
#include "console/tty/system_console.h"
#include "dialogue/main_sequence.h"

int main() {
  tarnovik::RunScope run;  // first, so that even the console's making is covered
  const auto console = tarnovik::MakeSystemConsole();
  run.Attach(*console);
  tarnovik::RunMainSequence(*console);
}
