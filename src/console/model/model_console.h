#pragma once
// The Console over the screen model, built from its parts: a keyboard, a
// renderer that shows the model, the standard streams and a clock. Texts of
// the dialogue go to the screen, or to standard output where that is
// redirected; the entry's echo and all positioning always act on the screen.

#include <functional>
#include <memory>

#include "console/model/console.h"
#include "console/model/key_source.h"
#include "console/model/screen.h"
#include "console/model/screen_renderer.h"
#include "console/model/standard_streams.h"

namespace tarnovik {

struct ConsoleParts {
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<ScreenRenderer> renderer;
  std::unique_ptr<StandardStreams> streams;
  std::function<ClockReading()> clock;
};

class ModelConsole : public Console {
 public:
  explicit ModelConsole(ConsoleParts parts);

  void SetColours(int foreground, int background) override;
  void Clear() override;
  void MoveToRow(int row) override;
  void Print(std::string_view text, bool lineEnd) override;

  ScreenPosition Position() const override;
  void MoveTo(ScreenPosition position) override;
  void Echo(std::string_view text, bool lineEnd) override;

  void SetCursor(CursorShape shape) override;
  void Bell() override;

  Key TakeKey() override;
  void DiscardTypeAhead() override;

  bool StdinIsConsole() const override;
  bool StdoutIsConsole() const override;
  std::optional<std::uint8_t> ReadStdinByte() override;
  std::optional<std::uint8_t> ReadStdinKeystroke() override;
  void Flush() override;

  ClockReading Now() override;

  const Screen& screen() const { return screen_; }

 private:
  void Show();

  Screen screen_;
  ConsoleParts parts_;
};

}  // namespace tarnovik
