#include "console/tty/parts.h"

#include <memory>
#include <optional>
#include <string_view>

#include "console/tty/guard.h"
#include "console/tty/keys.h"
#include "console/tty/renderer.h"

namespace tarnovik {

namespace {

// A plain terminal's key wait: one keystroke, read by the same keyboard as a
// full terminal's, in raw mode for just as long, Ctrl+Break passed over as at
// the waits there. The keyboard takes no byte beyond the key, so what was
// typed after it stays queued for the line read next.
std::optional<std::uint8_t> ReadPlainKeystroke(TerminalGuard& terminal, TerminalKeys& keys) {
  terminal.KeystrokeMode(true);
  std::optional<Key> key;
  do {
    key = keys.Take();
  } while (key && key->kind == Key::Kind::Break);
  terminal.KeystrokeMode(false);
  if (!key) return std::nullopt;
  return key->code;
}

}  // namespace

bool IsPlainTerminal(const char* term) { return !term || *term == '\0' || std::string_view(term) == "dumb"; }

TerminalParts OpenTerminalParts(bool plain) {
  TerminalParts parts;
  TerminalGuard* terminal = TerminalGuard::Open(plain);
  if (!terminal) return parts;
  if (plain) {
    if (terminal->HasKeyboard()) {
      auto keys = std::make_shared<TerminalKeys>(*terminal);
      parts.readKeystroke = [terminal, keys] { return ReadPlainKeystroke(*terminal, *keys); };
    }
    return parts;
  }
  if (terminal->HasKeyboard()) parts.keys = std::make_unique<TerminalKeys>(*terminal);
  if (terminal->HasScreen()) {
    parts.renderer = std::make_unique<TerminalRenderer>(*terminal);
    parts.waitReadable = [terminal](int fd) { return terminal->WaitReadable(fd, -1); };
  }
  return parts;
}

}  // namespace tarnovik
