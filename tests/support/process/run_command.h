#pragma once
// Running another program from a test or a test tool: its standard input
// from a string (through a pipe, or from a file that holds it), its
// standard output and error caught (standard output through a pipe or into
// a file), in a session of its own, so that it has no controlling terminal
// (as in CI) whoever runs the tests, with every signal at its default, and
// killed at a time bound.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tarnovik::testing {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it was killed, by a signal, for taking too long or by stopWhen
  std::string output;
  std::string errors;
  bool timedOut = false;  // still running after the timeout, and killed
  bool stopped = false;   // killed once stopWhen held
  std::string failure;    // why it did not end with an exit status; empty when it did
};

struct CommandOptions {
  // Each NAME=VALUE replaces or adds to the caller's own environment.
  std::vector<std::string> environment;
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
  // Standard input a file holding the input, not a pipe.
  bool inputFromFile = false;
  // The input pipe's reading end non-blocking, as a program before this one
  // may leave it: a read that finds nothing yet fails with EAGAIN.
  bool nonBlockingInput = false;
  // The input goes into the pipe only once this holds for the running
  // program (asked about every millisecond); from the start when not given.
  std::function<bool(pid_t)> inputWhen = {};
  // Standard output a file, read once the program has ended, not a pipe.
  bool outputToFile = false;
  // Standard output a pipe that nobody reads: its reading end is closed
  // before the program starts, so that its first write fails with EPIPE.
  bool outputUnread = false;
  // Checked on the standard output caught so far, as it comes through the
  // pipe: once it holds, the program is killed (`stopped`).
  std::function<bool(const std::string&)> stopWhen = {};
  // The program's working directory; the caller's when empty.
  std::filesystem::path workingDirectory = {};
  // Bytes of each output stream kept; the rest is read and dropped.
  std::size_t keepOutput = std::numeric_limits<std::size_t>::max();
};

// argv[0] is looked up in PATH when it holds no slash.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = {},
                         const CommandOptions& options = {});

// What a failed run said, for a failure message.
std::string Describe(const CommandResult& result);

}  // namespace tarnovik::testing
