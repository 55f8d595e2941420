#include "console/tty/guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/model/run/end_of_run.h"
#include "console/terminal/escape_sequences.h"
#include "console/tty/raw_mode.h"
#include "console/tty/write_all.h"

namespace tarnovik {
namespace {

// What the signal handlers need, set before they are installed; what
// changes afterwards is atomic.
struct HandlerState {
  int screenFd = -1;
  int settingsFd = -1;
  int wakeFd = -1;  // the wake pipe's end for writing
  bool haveSettings = false;
  termios saved{};
  termios raw{};
  LeaveOptions leaveOptions;
  std::atomic<bool> active{false};     // from Open to the final Restore
  std::atomic<bool> rawWanted{false};  // raw mode is to be in force (always, but on a plain terminal)
  std::atomic<bool> rawActive{false};  // the raw settings are in force
  std::atomic<bool> drawn{false};      // something was written since the terminal was last left
  std::atomic<int> leavePlace{2};      // row * 2 + line feed
  std::atomic<bool> resized{false};
  std::atomic<bool> continued{false};
};

constinit HandlerState handlerState;

// The signals that end the run, each taken over unless ignored at start:
// the usual ways to stop a program and the crash signals.
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The other signals whose default action ends the process (but SIGKILL,
// SIGPIPE and SIGXFSZ, ignored as their failed writes end the run, SIGTRAP,
// a debugger's, and the real-time ones, some the C library's own), taken
// over only where still at that default at start: a handler installed
// before, as a profiler's for SIGPROF, keeps its signal.
constexpr int kOtherEndingSignals[] = {
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGIO,
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
};

// How long the bytes that give the terminal back may wait for room on it: a
// terminal nobody reads must not keep the process from ending (a kill, the
// end of the run), and the settings go back in any case.
constexpr int kLeaveWriteMs = 250;

// The terminal's own settings back, if raw mode is in force, at once: not
// waiting for the output to drain, which a terminal nobody reads never does.
// Output settings are the user's own all along, so nothing written is
// changed by the moment it switches. Async-signal-safe.
void LeaveRaw() {
  HandlerState& s = handlerState;
  if (s.rawActive.exchange(false)) ::tcsetattr(s.settingsFd, TCSANOW, &s.saved);
}

// Async-signal-safe.
void LeaveTerminal(bool fromHandler) {
  HandlerState& s = handlerState;
  const int savedErrno = errno;
  if (s.drawn.exchange(false) && s.screenFd >= 0) {
    const int packed = s.leavePlace.load();
    LeaveOptions options = s.leaveOptions;
    options.cancelFirst = fromHandler;
    char bytes[128];
    const std::size_t size = FormatLeave(bytes, sizeof bytes, {packed / 2, packed % 2 == 1}, options);
    WriteWithin(s.screenFd, bytes, size, kLeaveWriteMs);
  }
  LeaveRaw();
  errno = savedErrno;
}

// The keys that make the terminal's own signals, once its settings are back
// at the end: the process is ending with status 0, and a Ctrl+C, Ctrl+\ or
// Ctrl+Z typed in its last moment must not end it by a signal instead, nor
// leave it stopped.
void IgnoreKeyboardSignals() {
  for (int signal : {SIGINT, SIGQUIT, SIGTSTP}) {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(signal, &ignore, nullptr);
  }
}

// Ends any wait (TerminalGuard::WaitReadable), on whichever thread it
// runs, once a handler has left work for Service. Async-signal-safe.
void Wake() {
  const int savedErrno = errno;
  const char byte = 0;
  if (handlerState.wakeFd >= 0 && ::write(handlerState.wakeFd, &byte, 1) < 0) {
    // Full: a wake is already waiting to be read.
  }
  errno = savedErrno;
}

void EnterRaw() {
  HandlerState& s = handlerState;
  if (!s.haveSettings || !s.active.load() || !s.rawWanted.load()) return;
  if (::tcsetattr(s.settingsFd, TCSANOW, &s.raw) == 0) s.rawActive = true;
}

void OnFatalSignal(int signal) {
  // Installed with SA_RESETHAND: the raised signal, pending until this
  // returns, then takes its default action.
  LeaveTerminal(true);
  ::raise(signal);
}

void InstallStopHandler();

void OnStop(int) {
  const int savedErrno = errno;
  LeaveTerminal(true);
  struct sigaction byDefault{};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &byDefault, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until SIGCONT
  ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  InstallStopHandler();
  EnterRaw();
  handlerState.continued = true;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  EnterRaw();  // the shell may have set its own settings meanwhile
  handlerState.continued = true;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  handlerState.resized = true;
  Wake();
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kFatalSignals) sigaddset(&set, signal);
  for (int signal : kOtherEndingSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

// A signal ignored when the program was started (nohup, a background job
// of a shell without job control) stays ignored.
bool IgnoredAtStart(int signal) {
  struct sigaction current{};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool DefaultAtStart(int signal) {
  struct sigaction current{};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();  // no handler interrupts another
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

void InstallStopHandler() { Install(SIGTSTP, OnStop, SA_RESTART); }

void InstallHandlers() {
  for (int signal : kFatalSignals)
    if (!IgnoredAtStart(signal)) Install(signal, OnFatalSignal, SA_RESETHAND);
  for (int signal : kOtherEndingSignals)
    if (DefaultAtStart(signal)) Install(signal, OnFatalSignal, SA_RESETHAND);
  if (!IgnoredAtStart(SIGTSTP)) InstallStopHandler();
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
}

// A descriptor of the guard's own moved above the three standard ones: with
// one of them closed (tarnovik >&-) the lowest free number would be that
// one, and what is meant for standard output would go to the terminal, or
// its keys be read as redirected input.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

int OpenTerminalByName() { return AboveStandardStreams(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); }

// The wake pipe, both ends non-blocking: -1, -1 if it cannot be had, and
// then only a signal that interrupts the wait itself ends it.
void OpenWakePipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd = AboveStandardStreams(ends[0]);
  writeEnd = AboveStandardStreams(ends[1]);
  if (readEnd >= 0 && writeEnd >= 0) return;
  if (readEnd >= 0) ::close(readEnd);
  if (writeEnd >= 0) ::close(writeEnd);
  readEnd = writeEnd = -1;
}

TerminalGuard* instance = nullptr;

void RestoreAtEnd() {
  if (instance) instance->Restore();
}

}  // namespace

TerminalGuard* TerminalGuard::Open(bool plain) {
  if (instance) return instance;
  auto* guard = new TerminalGuard;  // lives as long as the process
  const bool stdinIsTerminal = ::isatty(STDIN_FILENO) == 1;
  if (plain)
    guard->screenFd_ = -1;
  else if (::isatty(STDOUT_FILENO) == 1)
    guard->screenFd_ = STDOUT_FILENO;
  else
    guard->screenFd_ = OpenTerminalByName();
  guard->keyboardFd_ = stdinIsTerminal ? STDIN_FILENO : -1;
  if (guard->screenFd_ < 0 && guard->keyboardFd_ < 0) {
    delete guard;
    return nullptr;
  }
  guard->settingsFd_ = guard->keyboardFd_ >= 0 ? guard->keyboardFd_ : guard->screenFd_;
  const char* term = std::getenv("TERM");
  guard->linuxConsole_ = term && std::strcmp(term, "linux") == 0;
  guard->xterm_ = std::getenv("XTERM_VERSION") != nullptr && guard->screenFd_ >= 0;

  HandlerState& s = handlerState;
  s.screenFd = guard->screenFd_;
  s.settingsFd = guard->settingsFd_;
  s.haveSettings = ::tcgetattr(guard->settingsFd_, &s.saved) == 0;
  if (s.haveSettings) {
    s.raw = RawTermios(s.saved);
    guard->quitCharacter_ = s.saved.c_cc[VQUIT];
  }
  s.leaveOptions.linuxConsole = guard->linuxConsole_;
  s.leaveOptions.restoreMetaSendsEscape = guard->xterm_;
  OpenWakePipe(guard->wakeFd_, s.wakeFd);
  s.active = true;
  s.rawWanted = !plain;
  instance = guard;
  AtEndOfRun(RestoreAtEnd);
  std::atexit(RestoreAtEnd);
  InstallHandlers();
  EnterRaw();
  guard->ReadSize();
  if (guard->xterm_) {
    guard->Write(escape::kSaveMetaSendsEscape);
    guard->Write(escape::kSetMetaSendsEscape);
  }
  return guard;
}

void TerminalGuard::KeystrokeMode(bool raw) {
  handlerState.rawWanted = raw;
  if (raw)
    EnterRaw();
  else
    LeaveRaw();
}

void TerminalGuard::ReadSize() {
  winsize ws{};
  const int fd = screenFd_ >= 0 ? screenFd_ : settingsFd_;
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    size_ = {ws.ws_row, ws.ws_col};
}

void TerminalGuard::Write(std::string_view bytes) {
  if (screenFd_ < 0 || gone_ || restored_) return;
  handlerState.drawn = true;
  if (pending_.Hold(screenFd_, bytes)) return;
  gone_ = true;
  handlerState.drawn = false;
  FailedWrite();
}

void TerminalGuard::Flush() {
  if (!WritePending()) FailedWrite();
}

void TerminalGuard::FailedWrite() {
  // Where the screen is standard output, its failure is standard output's
  // (open for reading only, say); the terminal opened by name has only
  // gone (hung up): nothing more can be shown.
  if (screenFd_ == STDOUT_FILENO) EndRunAfterFailedWrite(errno, true);
  EndRun();
}

bool TerminalGuard::WritePending() {
  if (pending_.Empty() || screenFd_ < 0 || gone_ || restored_) {
    pending_.Drop();
    return true;
  }
  handlerState.drawn = true;
  if (pending_.WriteTo(screenFd_)) return true;
  gone_ = true;
  handlerState.drawn = false;
  return false;
}

void TerminalGuard::NoteLeavePlace(ScreenPosition position) {
  // With standard output elsewhere (a file, a pager, tee) the texts did not
  // come here, and what reads them may show them on this terminal: the end
  // leaves the cursor on a fresh line at the bottom, below all of it.
  const LeavePlace place =
      screenFd_ == STDOUT_FILENO ? LeavePlaceFor(position, size_) : LeavePlace{std::max(size_.rows, 1), true};
  handlerState.leavePlace = place.row * 2 + (place.lineFeed ? 1 : 0);
}

void TerminalGuard::Service() {
  // Emptied before the flags are read: a handler that runs after this
  // leaves a byte that ends the next wait, and Service runs again.
  char wakes[64];
  while (wakeFd_ >= 0 && ::read(wakeFd_, wakes, sizeof wakes) > 0) {
  }
  bool repaint = false;
  if (handlerState.resized.exchange(false)) {
    ReadSize();
    repaint = true;
  }
  if (handlerState.continued.exchange(false)) {
    ReadSize();
    if (xterm_) {
      Write(escape::kSaveMetaSendsEscape);
      Write(escape::kSetMetaSendsEscape);
    }
    repaint = true;
  }
  if (repaint && repaint_ && !restored_) {
    repaint_();
    Flush();
  }
}

int TerminalGuard::WaitReadable(int fd, int timeoutMs) {
  Service();
  // A negative descriptor, where the wake pipe could not be had, is passed
  // over; then only a signal that interrupts this poll ends it.
  pollfd readable[] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int ready = ::poll(readable, 2, timeoutMs);
  const bool woken = ready > 0 && readable[0].revents == 0;
  if (ready < 0 || woken) {
    const int error = woken ? EINTR : errno;
    if (error == EINTR) Service();
    errno = error;
    return -1;
  }
  return ready;
}

void TerminalGuard::Restore() {
  if (restored_) return;
  // What is held goes out first, where a kill may still end the process
  // (its handler puts the terminal back) if nobody reads the terminal.
  WritePending();
  // No handler may leave the terminal halfway through the rest.
  const sigset_t handled = HandledSignals();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &handled, &before);
  if (!restored_) {
    IgnoreKeyboardSignals();
    handlerState.active = false;
    LeaveTerminal(false);
    restored_ = true;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace tarnovik
