#pragma once
// The page around the program, reached through the functions its script
// hands to the module (Module.tarnovik*, see web/site/tarnovik.js). Whatever
// touches the page's terminal runs on the page's own thread.

#include <string_view>

#include "console/browser/key_feed.h"
#include "console/browser/key_queue.h"
#include "console/browser/output_buffer.h"
#include "console/model/console.h"

namespace tarnovik::page {

// The page's local time.
ClockReading LocalTime();

// Tells the page the run has ended, once everything written is shown.
void Ended();

// Ends the program's run for good and leaves the page as it stands: a page
// has no process to end, and exit() would throw out of the browser's event
// handlers.
[[noreturn]] void Stop();

#ifdef __EMSCRIPTEN_PTHREADS__
// Gives the page the functions that push the bytes typed into `keys` and
// that take what the program wrote into `output` to its terminal.
void Attach(KeyQueue& keys, OutputBuffer& output);

// Asks the page, from any thread and without waiting, to take the output.
void OutputReady();
#else
// Gives the page's terminal the bytes at once.
void Write(std::string_view bytes);

// Lets the page run until its terminal has shown what it was given: a
// program without threads holds the page up while it computes.
void LetPageShow();

// The page's own queue of typed bytes, waited for by suspending the program
// (Asyncify) until the page has some.
class AsyncKeyFeed final : public KeyFeed {
 public:
  std::string Wait(std::optional<std::chrono::milliseconds> timeout) override;
  void Discard() override;
};
#endif

}  // namespace tarnovik::page
