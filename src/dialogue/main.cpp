// tarnovik: computes pi to the number of digits asked for and lists it.
// No arguments, no settings.

#include "console/end_of_run.h"
#include "console/system_console.h"
#include "dialogue/main_sequence.h"

int main() {
  const auto console = tarnovik::MakeSystemConsole();
  tarnovik::InstallConsole(console.get());
  tarnovik::RunMainSequence(*console);
}
