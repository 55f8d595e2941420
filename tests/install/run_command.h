#pragma once
// Running another program from a test: its standard input from a string
// through a pipe, its standard output and error caught, in a session of its
// own, so that it has no controlling terminal (as in CI) whoever runs the
// tests.

#include <chrono>
#include <string>
#include <vector>

namespace tarnovik::install {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it was killed, by a signal or for taking too long
  std::string output;
  std::string errors;
  std::string failure;  // why it could not be run at all; empty when it ran
};

// argv[0] is looked up in PATH when it holds no slash. Each NAME=VALUE of
// `environment` replaces or adds to the test's own environment. A program
// still running after `timeout` is killed.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::vector<std::string>& environment = {},
                         std::chrono::seconds timeout = std::chrono::seconds(60));

// What a failed run said, for a test's failure message.
std::string Describe(const CommandResult& result);

}  // namespace tarnovik::install
