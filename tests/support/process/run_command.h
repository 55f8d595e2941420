#pragma once
// Running another program from a test or a test tool: its standard input
// from a string (through a pipe, or from a file that holds it), its
// standard output and error caught, in a session of its own, so that it has
// no controlling terminal (as in CI) whoever runs the tests, and with every
// signal at its default.

#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace tarnovik::testing {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it was killed, by a signal or for taking too long
  std::string output;
  std::string errors;
  bool timedOut = false;  // still running after the timeout, and killed
  std::string failure;    // why it did not end with an exit status; empty when it did
};

struct CommandOptions {
  // Each NAME=VALUE replaces or adds to the caller's own environment.
  std::vector<std::string> environment;
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
  // Standard input a file holding the input, not a pipe.
  bool inputFromFile = false;
  // Bytes of each output stream kept; the rest is read and dropped.
  std::size_t keepOutput = std::numeric_limits<std::size_t>::max();
};

// argv[0] is looked up in PATH when it holds no slash.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = {},
                         const CommandOptions& options = {});

// What a failed run said, for a failure message.
std::string Describe(const CommandResult& result);

}  // namespace tarnovik::testing
