/*
 * Makes screen changes in screen_ first, then has Show hand the renderer the model and the changes
 * gathered since the last Show. Print goes to the streams instead when standard output is
 * redirected, and leaves the model untouched. Reading a key or standard input first flushes what
 * is held back.
 */
#include "console/model/model_console.h"

#include <string>

#include "console/model/text/cp437.h"
#include "console/model/run/end_of_run.h"

namespace tarnovik {

ModelConsole::ModelConsole(ConsoleParts parts) : parts_(std::move(parts)) {}

// TakeChanges empties the record, so a change is handed over once; a renderer that holds changes
// back has to remember them itself.
void ModelConsole::Show() { parts_.renderer->Show(screen_, screen_.TakeChanges()); }

// Needs no Show, as the colours only affect cells written later.
void ModelConsole::SetColours(int foreground, int background) {
  screen_.SetColours(foreground, background);
}

void ModelConsole::Clear() {
  screen_.Clear();
  Show();
}

void ModelConsole::MoveToRow(int row) {
  screen_.MoveToRow(row);
  Show();
}

void ModelConsole::Print(std::string_view text, bool lineEnd) {
  if (parts_.streams->StdoutIsConsole()) {
    screen_.Print(text, lineEnd);
    Show();
    return;
  }
  // Converted piece by piece on the stack: a line of the listing, or a
  // report when memory has run out, needs no allocation on its way out.
  char bytes[256];
  // Each round converts as many characters as fit into bytes and drops those taken from the front,
  // so a long text goes out in several writes.
  while (!text.empty()) {
    std::size_t taken = 0;
    const std::size_t size = Cp437ToUtf8(text, bytes, sizeof bytes, taken);
    parts_.streams->WriteStdout({bytes, size});
    text.remove_prefix(taken);
  }
  if (lineEnd) parts_.streams->WriteStdout("\r\n");
}

ScreenPosition ModelConsole::Position() const { return screen_.Position(); }

void ModelConsole::MoveTo(ScreenPosition position) {
  screen_.MoveTo(position);
  Show();
}

void ModelConsole::Echo(std::string_view text, bool lineEnd) {
  for (char c : text) screen_.PutCharacter(static_cast<std::uint8_t>(c));
  if (lineEnd) screen_.LineEnd();
  Show();
}

void ModelConsole::SetCursor(CursorShape shape) {
  screen_.SetCursor(shape);
  Show();
}

void ModelConsole::Bell() { parts_.renderer->Bell(); }

Key ModelConsole::TakeKey() {
  parts_.renderer->FlushBeforeKey();
  parts_.streams->Flush();
  std::optional<Key> key = parts_.keys->Take();
  // EndRun does not return, so key holds a value when it is dereferenced.
  if (!key) EndRun();
  return *key;
}

void ModelConsole::DiscardTypeAhead() { parts_.keys->DiscardTypeAhead(); }

bool ModelConsole::StdinIsConsole() const { return parts_.streams->StdinIsConsole(); }
bool ModelConsole::StdoutIsConsole() const { return parts_.streams->StdoutIsConsole(); }

std::optional<std::uint8_t> ModelConsole::ReadStdinByte() {
  Flush();
  return parts_.streams->ReadStdinByte();
}

std::optional<std::uint8_t> ModelConsole::ReadStdinKeystroke() {
  Flush();
  return parts_.streams->ReadStdinKeystroke();
}

void ModelConsole::Flush() {
  parts_.renderer->Flush();
  parts_.streams->Flush();
}

ClockReading ModelConsole::Now() { return parts_.clock(); }

}  // namespace tarnovik
