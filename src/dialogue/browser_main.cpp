// tarnovik in a web page: the same run as on a terminal, on the page's
// terminal (built by web/, with Emscripten).

#include "console/browser/page_console.h"
#include "console/end_of_run.h"
#include "dialogue/main_sequence.h"

int main() {
  const auto console = tarnovik::MakePageConsole();
  tarnovik::InstallConsole(console.get());
  tarnovik::RunMainSequence(*console);
}
