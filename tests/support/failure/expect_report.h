#pragma once
// The failure report exactly as the program writes it with standard output
// redirected, and the exit status it ends with.

#include <functional>
#include <string_view>

namespace tarnovik::testing {

// Runs `run` in a child process whose standard output is a file and whose
// console is the program's own over the process's standard streams (nothing
// drawn, no keys), and expects it to end with exit status 0 having written
// exactly `utf8Report` (CR LF line ends, UTF-8) to standard output.
void ExpectReport(const std::function<void()>& run, std::string_view utf8Report);

}  // namespace tarnovik::testing
