#pragma once
// The terminal the program runs on, and the one owner of everything the
// program changes there: its settings (raw mode), colours, scroll area,
// cursor shape and visibility. Whichever way the run ends, the terminal is
// put back as it was found:
//   the end of the run        a hook of EndRun (and atexit, as a net)
//   a signal that ends the    restore, then the signal's own action; the
//   run (kFatalSignals,       handlers write what the terminal takes in
//   kOtherEndingSignals)      a quarter of a second, then tcsetattr
//                             (TCSANOW), no more
//   SIGTSTP                   restore, stop; SIGCONT raw mode again and a
//                             redraw from the model, outside the handler
//   SIGWINCH                  a flag; the redraw happens outside the handler
//                             (both end a wait: WaitReadable)
//   the terminal gone         (EIO, EOF) the run ends quietly, status 0
//
// The screen is standard output where that is a terminal, /dev/tty where it
// is redirected; with neither nothing is drawn and no escape code written.
// The keyboard is standard input where that is a terminal. The settings go
// to the terminal even when standard input is redirected.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/terminal/escape_sequences.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_painter.h"
#include "console/tty/write_all.h"

namespace tarnovik {

class TerminalGuard {
 public:
  // Opens the terminal, enters raw mode and installs the handlers. Null when
  // the process has no terminal at all. Once per process: the guard lives
  // until the process ends. A `plain` terminal (one that takes no escape
  // sequence) gets no screen: it keeps its own line mode but for
  // KeystrokeMode.
  static TerminalGuard* Open(bool plain = false);

  bool HasScreen() const { return screenFd_ >= 0; }
  bool HasKeyboard() const { return keyboardFd_ >= 0; }
  int KeyboardFd() const { return keyboardFd_; }
  bool LinuxConsole() const { return linuxConsole_; }
  std::uint8_t QuitCharacter() const { return quitCharacter_; }
  TerminalSize Size() const { return size_; }

  // Bytes for the screen, held until Flush (or until a good many have come
  // together). A terminal that has gone ends the run.
  void Write(std::string_view bytes);
  void Flush();
  void Bell() { Write(escape::kBell); }

  // On a plain terminal, which otherwise keeps its own line mode: raw mode
  // for as long as a key wait reads its keystroke, then the line mode again.
  void KeystrokeMode(bool raw);

  // Where the cursor goes if the program leaves now (kept for the handlers).
  void NoteLeavePlace(ScreenPosition position);

  // Called with the whole screen to be drawn anew: after a resize, or on
  // return from a stop.
  void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  // Does what the signal handlers asked for. Called before drawing and
  // whenever a wait ends.
  void Service();

  // Serves what the handlers asked for, then waits until fd is readable or
  // timeoutMs (-1: no limit) has passed, as poll does; -1 with EINTR when a
  // handler asked for service meanwhile, which is then done. The handlers
  // wake the wait through a pipe of the guard's: a signal that comes before
  // the wait has begun (during the repaint Service has just started), or
  // that is handled on another thread than the waiting one (an evaluation's
  // worker, still there at the final wait), interrupts no poll, and the
  // redraw would wait for the next byte.
  int WaitReadable(int fd, int timeoutMs);

  // Puts the terminal back, after what is held back. Safe to call more than
  // once.
  void Restore();

 private:
  TerminalGuard() = default;
  void ReadSize();
  bool WritePending();  // false once the terminal has gone
  [[noreturn]] void FailedWrite();  // errno says why

  int screenFd_ = -1;
  int keyboardFd_ = -1;
  int settingsFd_ = -1;
  int wakeFd_ = -1;  // the wake pipe's end for reading; -1 without one
  bool linuxConsole_ = false;
  bool xterm_ = false;
  std::uint8_t quitCharacter_ = kCtrlBackslash;  // where the settings cannot be read
  TerminalSize size_;
  bool gone_ = false;
  bool restored_ = false;
  std::function<void()> repaint_;
  HeldOutput pending_;  // written to the screen on Flush
};

}  // namespace tarnovik
