#pragma once
// What the pseudo-terminal harnesses share: the terminal's master side, its
// output read into a libvterm screen, and the bounded waits on that screen.
// A harness starts the child its own way and reads whatever else it has
// (pipes, reports) in its own Pump.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/pty/vterm_screen.h"

namespace tarnovik::testing {

class PtyDriver {
 public:
  virtual ~PtyDriver();
  PtyDriver(const PtyDriver&) = delete;
  PtyDriver& operator=(const PtyDriver&) = delete;

  // Reads the program's output until `done` holds for the screen; false if
  // it does not within `timeout`.
  bool WaitFor(const std::function<bool(const VtermScreen&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool WaitForRow(int row, std::string_view begins, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Reads output for a while, for checks that something does not happen.
  void Settle(std::chrono::milliseconds duration = std::chrono::milliseconds(300));
  void Resize(int rows, int columns);
  void CloseMaster();

  // The terminal's settings now; a master answers with its terminal's.
  termios Settings() const;
  const termios& SettingsAtStart() const { return before_; }
  VtermScreen& screen() { return *screen_; }
  const std::string& Output() const { return output_; }  // all the terminal received

 protected:
  PtyDriver() = default;
  // Opens the terminal at that size and notes its settings; returns the slave side.
  int OpenTerminal(int rows, int columns);
  // One round of reading, waiting up to `timeoutMs` for something to read.
  virtual void Pump(int timeoutMs) = 0;
  // Appends what the master has to the output and the screen.
  void ReadTerminal();

  int master_ = -1;
  termios before_{};
  std::optional<VtermScreen> screen_;
  std::string output_;
  std::chrono::steady_clock::time_point lastOutput_ = std::chrono::steady_clock::now();
};

// Appends what `fd` has to `into`; at its end closes it and sets it to -1.
void ReadPipe(int& fd, std::string& into);
std::string DescribeSettings(const termios& t);

// The flags and control characters; the speeds and padding do not matter.
bool SameSettings(const termios& a, const termios& b);

}  // namespace tarnovik::testing
