#pragma once
// The Windows console the program runs in, and the one owner of what the
// program changes there: the input mode (no line input, no echo, no
// processed Ctrl+C: the keys come as keys) and the cursor's size,
// visibility and place (the cells written have colours of their own; the
// buffer's colours for later text, the code pages and the output's modes
// are never changed). Whichever way the run ends they come back as they
// were found, and nothing is drawn after:
//   the end of the run      a hook of EndRun
//   Ctrl+C, Ctrl+Break      keys for the keyboard (KeySink), never an end
//   the console closed,     put back from the control handler, then the
//   logoff, shutdown        process ends at once with status 0
//
// The screen is standard output where that is the console, the console's
// own output (CONOUT$) where it is redirected; the keyboard is standard
// input where that is the console. A process without a console has
// neither, and nothing is drawn.

#include <windows.h>

#include <mutex>

#include "console/model/key.h"
#include "console/model/screen.h"

namespace tarnovik {

// Where the control handler delivers Ctrl+C (from consoles that signal it
// even with processed input off) and Ctrl+Break.
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void Push(Key key) = 0;  // from the handler's own thread
};

class WindowsConsoleState {
 public:
  // Notes the console's state, changes the input mode and installs the
  // control handler. Null without a console. Once per process: it lives
  // until the process ends.
  static WindowsConsoleState* Open();

  HANDLE Output() const { return output_; }  // INVALID_HANDLE_VALUE without a screen
  HANDLE Input() const { return input_; }    // INVALID_HANDLE_VALUE without a keyboard
  bool HasScreen() const { return output_ != INVALID_HANDLE_VALUE; }
  bool HasKeyboard() const { return input_ != INVALID_HANDLE_VALUE; }

  void SetKeySink(KeySink* sink);
  // Where the cursor goes when the program leaves: column 1 of the row
  // below the last text, in buffer coordinates.
  void NoteLeavePlace(COORD place);

  // Held while drawing, so that the close handler's restore, on its own
  // thread, never lands in the middle of a paint.
  std::mutex& Lock() { return mutex_; }
  // Whether the console has been put back: then nothing more is drawn. With
  // Lock() held.
  bool Restored() const { return restored_; }

  // Puts everything back. Safe to call more than once and from the handler.
  void Restore();

  // The control handler's work, for the handler and for tests: true when
  // the event is taken (the keys), false when the process is to end.
  bool OnControlEvent(DWORD event);

 private:
  WindowsConsoleState() = default;

  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD inputMode_ = 0;
  bool haveCursor_ = false;
  CONSOLE_CURSOR_INFO cursor_{};
  COORD leavePlace_{0, 0};
  bool haveLeavePlace_ = false;
  bool restored_ = false;
  KeySink* sink_ = nullptr;
  std::mutex mutex_;
};

}  // namespace tarnovik
