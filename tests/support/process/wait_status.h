#pragma once
// A program's wait status (waitpid's), as the tests that run the program
// check it and say what it was; nothing where it did not end in time.

#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <optional>
#include <string>

namespace tarnovik::testing {

// The exit status, or minus the signal that ended it; -1000 if it did not end.
inline int ExitCode(std::optional<int> status) {
  if (!status) return -1000;
  if (WIFSIGNALED(*status)) return -WTERMSIG(*status);
  return WEXITSTATUS(*status);
}

inline std::string Describe(std::optional<int> status) {
  if (!status) return "still running at the bound";
  if (WIFSIGNALED(*status)) return std::string("ended by ") + strsignal(WTERMSIG(*status));
  return "exit status " + std::to_string(WEXITSTATUS(*status));
}

inline bool ExitedWithZero(std::optional<int> status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace tarnovik::testing
