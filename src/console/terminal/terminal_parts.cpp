/*
 * Opens the guard and builds only the parts it can back. Without a guard the result stays empty,
 * and a plain terminal gets neither keyboard nor renderer.
 */
#include "console/terminal/terminal_parts.h"

#include <string_view>

#include "console/terminal/terminal_guard.h"
#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_renderer.h"

namespace tarnovik {

// The null test must come first, since the others read through the pointer.
bool IsPlainTerminal(const char* term) { return !term || *term == '\0' || std::string_view(term) == "dumb"; }

TerminalParts OpenTerminalParts(bool plain) {
  TerminalParts parts;
  TerminalGuard* terminal = TerminalGuard::Open(plain);
  if (!terminal) return parts;
  if (plain) {
    if (terminal->HasKeyboard()) parts.readKeystroke = [terminal] { return terminal->ReadKeystroke(); };
    return parts;
  }
  if (terminal->HasKeyboard()) parts.keys = std::make_unique<TerminalKeys>(*terminal);
  if (terminal->HasScreen()) parts.renderer = std::make_unique<TerminalRenderer>(*terminal);
  return parts;
}

}  // namespace tarnovik
