/*
 * Assembles the page's console from a keyboard, a renderer, streams and a clock, and hands them to
 * a ModelConsole. The build decides how bytes travel: through a KeyQueue and an OutputBuffer
 * shared with the page's thread, or by direct calls that suspend the program. The keyboard rings
 * its bell through the renderer, so both end up in the same console.
 */
#include "console/browser/page_console.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/browser/page.h"
#include "console/browser/page_keyboard.h"
#include "console/browser/page_renderer.h"
#include "console/model/run/end_of_run.h"
#include "console/model/model_console.h"
#include "console/model/standard_streams.h"

namespace tarnovik {
namespace {

// A page has no standard streams apart from its terminal.
class PageStreams final : public StandardStreams {
 public:
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  void WriteStdout(std::string_view) override {}
};

}  // namespace

std::unique_ptr<Console> MakePageConsole() {
  std::function<void(std::string_view)> write;
  std::function<void()> flushed;
  std::unique_ptr<KeyFeed> feed;
#ifdef __EMSCRIPTEN_PTHREADS__
  // Shared with the `write` function below, whose copy in the renderer keeps the buffer alive
  // after this function returns.
  auto output = std::make_shared<OutputBuffer>(&page::OutputReady);
  auto keys = std::make_unique<KeyQueue>();
  page::Attach(*keys, *output);
  write = [output](std::string_view bytes) { output->Write(bytes); };
  // Moves only the pointer: the queue stays at the address Attach gave the page.
  feed = std::move(keys);
#else
  write = &page::Write;
  flushed = &page::LetPageShow;
  feed = std::make_unique<page::AsyncKeyFeed>();
#endif
  AtEndOfRun(&page::Ended);

  auto renderer = std::make_unique<PageRenderer>(write, flushed);
  // Taken before the renderer is moved into `parts`; the keyboard's bell may be rung only while
  // that renderer lives.
  PageRenderer* bell = renderer.get();
  ConsoleParts parts;
  parts.keys = std::make_unique<PageKeyboard>(std::move(feed), [bell] { bell->Bell(); });
  parts.renderer = std::move(renderer);
  parts.streams = std::make_unique<PageStreams>();
  parts.clock = &page::LocalTime;
  return std::make_unique<ModelConsole>(std::move(parts));
}

void StopPage() { page::Stop(); }

}  // namespace tarnovik
