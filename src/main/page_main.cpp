// tarnovik in a web page: the same run as on a terminal, on the page's
// terminal (compiled with Emscripten).

#include "console/browser/page_console.h"
#include "console/model/run/scope.h"
#include "dialogue/main_sequence.h"

int main() {
  tarnovik::RunScope run(&tarnovik::StopPage);
  const auto console = tarnovik::MakePageConsole();
  run.Attach(*console);
  tarnovik::RunMainSequence(*console);
}
