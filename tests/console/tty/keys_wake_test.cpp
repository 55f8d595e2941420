// The key wait and the guard's signals: a resize or a return from a stop
// that the handlers note outside the wait itself (while the screen is drawn
// anew, or on another thread than the waiting one) still ends the wait, so
// that the screen is drawn again at once rather than at the next keystroke.
// Each case runs in a child of its own with a pseudo-terminal as its
// standard input and output, as the guard is opened once per process.

#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/tty/guard.h"
#include "console/tty/keys.h"

namespace tarnovik {
namespace {

constexpr int kSignals[] = {SIGWINCH, SIGCONT};

// Standard input and output a terminal of 80 by 25 whose master side stays
// open, unread, until the child ends.
void OnAPseudoTerminal() {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0 || ::dup2(slave, STDIN_FILENO) < 0 ||
      ::dup2(slave, STDOUT_FILENO) < 0)
    std::_Exit(2);
}

// The keyboard's wait for a key, no key ever typed: exits 0 once the
// repaints came that `signal` asks for, or is ended by SIGALRM after 5 s.
[[noreturn]] void WaitForAKey(int signal, bool onAnotherThread) {
  OnAPseudoTerminal();
  TerminalGuard* terminal = TerminalGuard::Open();
  if (terminal == nullptr || !terminal->HasKeyboard()) std::_Exit(2);
  TerminalKeys keys(*terminal);
  int repaints = 0;
  ::alarm(5);
  if (onAnotherThread) {
    terminal->SetRepaint([] { std::_Exit(0); });
    // A signal for the process goes to any of its threads that does not
    // block it: handled on another thread while this one waits.
    std::thread([signal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::raise(signal);
    }).detach();
  } else {
    // The second repaint is the one the wait does before it polls; the
    // signal raised there has to end the poll itself.
    terminal->SetRepaint([&repaints, signal] {
      if (++repaints == 3) std::_Exit(0);
      ::raise(signal);  // the window changes again while it is drawn
    });
    ::raise(signal);
  }
  keys.Take();
  std::_Exit(1);
}

TEST(TerminalKeysDeathTest, ASignalDuringTheRepaintEndsTheWaitAfterIt) {
  for (int signal : kSignals)
    EXPECT_EXIT(WaitForAKey(signal, false), ::testing::ExitedWithCode(0), "") << strsignal(signal);
}

TEST(TerminalKeysDeathTest, ASignalHandledOnAnotherThreadEndsTheWait) {
  for (int signal : kSignals)
    EXPECT_EXIT(WaitForAKey(signal, true), ::testing::ExitedWithCode(0), "") << strsignal(signal);
}

}  // namespace
}  // namespace tarnovik
