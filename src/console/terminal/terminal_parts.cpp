#include "console/terminal/terminal_parts.h"

#include "console/terminal/terminal_guard.h"
#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_renderer.h"

namespace tarnovik {

TerminalParts OpenTerminalParts() {
  TerminalParts parts;
  TerminalGuard* terminal = TerminalGuard::Open();
  if (!terminal) return parts;
  if (terminal->HasKeyboard()) parts.keys = std::make_unique<TerminalKeys>(*terminal);
  if (terminal->HasScreen()) parts.renderer = std::make_unique<TerminalRenderer>(*terminal);
  return parts;
}

}  // namespace tarnovik
