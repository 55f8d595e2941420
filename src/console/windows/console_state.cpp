#include "console/windows/console_state.h"

#include <atomic>

#include "console/model/run/end_of_run.h"
#include "console/windows/streams.h"

namespace tarnovik {
namespace {

std::atomic<WindowsConsoleState*> theConsole{nullptr};

BOOL WINAPI ControlHandler(DWORD event) {
  WindowsConsoleState* console = theConsole.load();
  if (!console) return FALSE;
  if (console->OnControlEvent(event)) return TRUE;
  // The console is closing or the session ending: the process goes now,
  // with the status of every other end. Not by ExitProcess, whose shutdown
  // would run on this thread while the others are stopped wherever they are
  // (the main thread perhaps inside exit, a worker holding a lock), and
  // could wait on what they hold until the system ends the process.
  TerminateProcess(GetCurrentProcess(), 0);
  return TRUE;
}

HANDLE OpenConsoleDevice(const wchar_t* name) {
  HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  if (IsConsoleHandle(handle)) return handle;
  CloseHandle(handle);
  return INVALID_HANDLE_VALUE;
}

void RestoreAtEnd() {
  if (WindowsConsoleState* console = theConsole.load()) console->Restore();
}

}  // namespace

WindowsConsoleState* WindowsConsoleState::Open() {
  if (WindowsConsoleState* opened = theConsole.load()) return opened;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsConsoleHandle(out)) out = OpenConsoleDevice(L"CONOUT$");
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsoleHandle(in)) in = INVALID_HANDLE_VALUE;
  if (out == INVALID_HANDLE_VALUE && in == INVALID_HANDLE_VALUE) return nullptr;

  auto* console = new WindowsConsoleState();
  console->output_ = out;
  console->input_ = in;
  if (out != INVALID_HANDLE_VALUE) console->haveCursor_ = GetConsoleCursorInfo(out, &console->cursor_);
  if (in != INVALID_HANDLE_VALUE) {
    GetConsoleMode(in, &console->inputMode_);
    // Keys one by one as key events, resizes as events; no echo, no line
    // editing of the console's, Ctrl+C a key. Quick edit stays as the user
    // set it.
    constexpr DWORD kKept = ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE;
    SetConsoleMode(in, (console->inputMode_ & kKept) | ENABLE_WINDOW_INPUT);
  }
  theConsole.store(console);
  // The console's break handling is off for the whole run: Ctrl+C and
  // Ctrl+Break reach the handler, which makes them keys, even where
  // standard input is redirected and they are no keys of ours.
  SetConsoleCtrlHandler(ControlHandler, TRUE);
  AtEndOfRun(RestoreAtEnd);
  return console;
}

void WindowsConsoleState::SetKeySink(KeySink* sink) {
  const std::lock_guard<std::mutex> lock(mutex_);
  sink_ = sink;
}

void WindowsConsoleState::NoteLeavePlace(COORD place) {
  leavePlace_ = place;
  haveLeavePlace_ = true;
}

bool WindowsConsoleState::OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
      KeySink* sink = nullptr;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        sink = sink_;
      }
      if (sink) sink->Push(event == CTRL_C_EVENT ? Key::Char(KeyChar::kCtrlC) : Key::Break());
      return true;
    }
    default:  // CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
      Restore();
      return false;
  }
}

void WindowsConsoleState::Restore() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (restored_) return;
  restored_ = true;
  if (input_ != INVALID_HANDLE_VALUE) SetConsoleMode(input_, inputMode_);
  if (output_ != INVALID_HANDLE_VALUE) {
    if (haveLeavePlace_) SetConsoleCursorPosition(output_, leavePlace_);
    if (haveCursor_) SetConsoleCursorInfo(output_, &cursor_);
  }
}

}  // namespace tarnovik
