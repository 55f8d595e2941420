// The Windows program under Wine with its standard streams redirected:
// the same bytes as the Linux program's, time stamps masked, for a run, a
// failure report and input that ends early.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process/run_command.h"

namespace tarnovik {
namespace {

using testing::CommandOptions;
using testing::CommandResult;
using testing::RunCommand;

// hh:mm:ss anywhere in the text as "TT:TT:TT".
std::string MaskTimeStamps(std::string text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i + 8 <= text.size(); ++i) {
    if (digit(text[i]) && digit(text[i + 1]) && text[i + 2] == ':' && digit(text[i + 3]) && digit(text[i + 4]) &&
        text[i + 5] == ':' && digit(text[i + 6]) && digit(text[i + 7]))
      text.replace(i, 8, "TT:TT:TT");
  }
  return text;
}

CommandResult RunWindowsProgram(const std::string& input) {
  CommandOptions options;
  options.environment = {std::string("WINEPREFIX=") + TARNOVIK_WINEPREFIX};
  return RunCommand({TARNOVIK_WINE_LAUNCHER, TARNOVIK_WINDOWS_PROGRAM}, input, options);
}

TEST(WineRedirection, SameBytesAsTheLinuxProgram) {
  const struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"100 digits", "x100\r"},
      {"a failure report", "x200000\r"},
      {"entry failures, then 0", "xabc\r1e10\r40000%\r0\n"},
      {"input ending inside the entry", "x12"},
      {"input ending at the first key wait", ""},
      {"a character beyond ASCII, code page 437", "x\x81\r5\r"},
  };
  for (const auto& c : cases) {
    const CommandResult windows = RunWindowsProgram(c.input);
    const CommandResult linux = RunCommand({TARNOVIK_PROGRAM}, c.input);
    ASSERT_EQ(windows.status, 0) << c.what << ": " << testing::Describe(windows);
    ASSERT_EQ(linux.status, 0) << c.what << ": " << testing::Describe(linux);
    EXPECT_EQ(MaskTimeStamps(windows.output), MaskTimeStamps(linux.output)) << c.what;
    EXPECT_EQ(windows.errors, "") << c.what;
  }
}

TEST(WineRedirection, LongestListingAsTheLinuxProgram) {
  const CommandResult windows = RunWindowsProgram("x131051\r");
  const CommandResult linux = RunCommand({TARNOVIK_PROGRAM}, "x131051\r");
  ASSERT_EQ(windows.status, 0) << testing::Describe(windows);
  EXPECT_GT(windows.output.size(), 160000u);
  EXPECT_TRUE(MaskTimeStamps(windows.output) == MaskTimeStamps(linux.output));
}

}  // namespace
}  // namespace tarnovik
