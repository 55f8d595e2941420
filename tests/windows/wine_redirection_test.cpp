// The Windows program under Wine with its standard streams redirected:
// the same bytes as the Linux program's, time stamps masked, for a run, a
// failure report and input that ends early.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialogue/transcripts.h"
#include "support/process/run_command.h"

namespace tarnovik {
namespace {

using testing::CommandOptions;
using testing::CommandResult;
using testing::MaskTimeStamps;
using testing::RunCommand;

// Runs the Windows build through the Wine launcher and the Linux build directly, feeds both the
// same input and compares their captured output. The Linux run is the reference, so no expected
// text is stored here. Time stamps are masked on both sides, since the two runs happen one after
// the other.
CommandResult RunWindowsProgram(const std::string& input) {
  CommandOptions options;
  options.environment = {std::string("WINEPREFIX=") + TARNOVIK_WINEPREFIX};
  return RunCommand({TARNOVIK_WINE_LAUNCHER, TARNOVIK_WINDOWS_PROGRAM}, input, options);
}

TEST(WineRedirection, SameBytesAsTheLinuxProgram) {
  const struct {
    const char* what;
    // The leading x answers the first key wait; the entry follows, ended by \r or, in one case,
    // \n.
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
    // Status 0 is required even for failure reports and truncated input; a failed ASSERT skips the
    // remaining cases.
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
  // Equality alone would also pass for two equally truncated listings.
  EXPECT_GT(windows.output.size(), 160000u);
  // EXPECT_EQ would print both huge strings on a mismatch.
  EXPECT_TRUE(MaskTimeStamps(windows.output) == MaskTimeStamps(linux.output));
}

}  // namespace
}  // namespace tarnovik
