// The built program, run with standard input and output redirected to files.

#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/digit_count.h"
#include "support/dialogue/conversion_table.h"
#include "support/dialogue/transcripts.h"
#include "support/files.h"
#include "support/process/run_command.h"
#include "support/temporary_directory.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

#ifndef TARNOVIK_PROGRAM
#error "TARNOVIK_PROGRAM must name the program under test"
#endif

namespace tarnovik {
namespace {

namespace expected = testing::expected;
using testing::CommandOptions;
using testing::CommandResult;
using testing::Describe;
using testing::RedirectedReport;
using testing::RunCommand;

constexpr auto kLongestRun = std::chrono::seconds(120);

// Standard input and output files, as `tarnovik < in > out` has them.
CommandOptions ToFiles() {
  CommandOptions options;
  options.inputFromFile = true;
  options.outputToFile = true;
  options.timeout = kLongestRun;
  return options;
}

// The program (argv) with `input` on its standard input, in a fresh working
// directory; standard error is caught.
CommandResult RunProgram(const std::string& input, CommandOptions options = ToFiles(),
                         const std::vector<std::string>& argv = {TARNOVIK_PROGRAM}) {
  const testing::TemporaryDirectory dir("tarnovik-e2e");
  options.workingDirectory = dir.path();
  return RunCommand(argv, input, options);
}

// The groups listed after "pi=3.", counted by their five characters.
int GroupsListed(const std::string& out) {
  const std::string head = std::string(expected::resultHead) + "\r\n";
  const std::size_t at = out.find(head);
  if (at == std::string::npos) return -1;
  int characters = 0;
  for (std::size_t from = at + head.size();;) {
    const std::size_t end = out.find("\r\n", from);
    if (end == std::string::npos || end == from) break;
    characters += static_cast<int>(end - from);
    from = end + 2;
  }
  return characters / 5;
}

using testing::MaskTimeStamps;
const std::string& kTitle = testing::kTitleTranscript;
const std::string& kPrompt = testing::kPromptTranscript;
const std::string kCorrect = std::string(expected::correctTheEntry) + "\r\n";

TEST(EndToEnd, SixtyDigitsTranscript) {
  const CommandResult run = RunProgram("x60\r");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(MaskTimeStamps(run.output), testing::kSixtyDigitTranscript);
}

TEST(EndToEnd, EmptyInputShowsTheTitleAndEnds) {
  const CommandResult run = RunProgram("");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.output, kTitle);
}

TEST(EndToEnd, EndOfInputInsideTheEntryLine) {
  const CommandResult run = RunProgram("x12");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.output,
            kTitle + std::string(expected::prompt) + RedirectedReport(expected::pastEndOfInput, "1A05:02D1"));
}

TEST(EndToEnd, RefusedCountReportsAfterOneEmptyLineWithoutATimeStamp) {
  const CommandResult run = RunProgram("x-20\r");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.output, kTitle + kPrompt + RedirectedReport(expected::indexRange, "1C3A:012B"));
}

TEST(EndToEnd, InterruptionByteEndsTheRunWithoutAKeyWait) {
  const CommandResult run = RunProgram("x12\x03" "60\r");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.output, kTitle + std::string(expected::prompt) + std::string(expected::interrupted));
}

TEST(EndToEnd, LineFeedEndsTheLineAndTheFinalWaitTakesAnyByte) {
  const CommandResult run = RunProgram("x100\nq");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(GroupsListed(run.output), 26);
}

TEST(EndToEnd, FailedAttemptsRepeatTheEntry) {
  const CommandResult run = RunProgram("xabc\r\n1e10\r\n8\r\n");
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(MaskTimeStamps(run.output),
            kTitle + kPrompt + "\r\n" + kCorrect + kPrompt + "\r\n" + std::string(expected::overflow) + "\r\n" +
                kCorrect + kPrompt + "hh:mm:ss\r\n\r\n" + std::string(expected::resultHead) +
                "\r\n 1415 9265 3589\r\n\r\nhh:mm:ss\r\n");
}

// Every row of the conversion table typed into the program, but for the counts
// that take long or that sizing refuses. An accepted count shows in the number
// of groups listed, Digits \ 4 + 1; a failed line is followed by 5, which the
// program must then take (two groups).
TEST(EndToEnd, EveryRowOfTheConversionTable) {
  for (const testing::ConversionCase& row : testing::ConversionTable()) {
    const bool accepted = row.outcome == DigitCountParse::Outcome::Value;
    if (accepted && (row.value < -3 || row.value > 2000)) continue;
    const CommandResult run = RunProgram("x" + std::string(row.line) + "\r5\r");
    EXPECT_EQ(run.status, 0) << row.line << ": " << Describe(run);
    std::string entry = kPrompt;
    if (!accepted) {
      entry += "\r\n";
      if (!row.message.empty()) entry.append(row.message).append("\r\n");
      entry += kCorrect + kPrompt;
    }
    EXPECT_EQ(run.output.substr(0, kTitle.size() + entry.size()), kTitle + entry) << row.line;
    EXPECT_EQ(GroupsListed(run.output), accepted ? row.value / 4 + 1 : 2) << row.line;
  }
}

TEST(EndToEnd, TheLimitsOfThe32BitRangeAreTakenAndThenRefusedBySizing) {
  for (const char* line : {"2147483647", "-2147483648"}) {
    const CommandResult run = RunProgram("x" + std::string(line) + "\r");
    EXPECT_EQ(run.status, 0) << line << ": " << Describe(run);
    EXPECT_EQ(run.output, kTitle + kPrompt + RedirectedReport(expected::overflow, "1C3A:00F4")) << line;
  }
}

TEST(EndToEnd, HexadecimalWithTheLongMarkIsTakenAs65535) {
  // 65535 digits take long to compute: the run is stopped once the start time
  // stamp shows that the count was accepted (and that output is not held back).
  auto started = [](const std::string& out) {
    return MaskTimeStamps(out).ends_with(kPrompt + "hh:mm:ss\r\n");
  };
  CommandOptions options = ToFiles();
  options.outputToFile = false;  // a pipe, read as it comes
  options.stopWhen = started;
  const CommandResult run = RunProgram("x&HFFFF&\r", options);
  EXPECT_TRUE(started(run.output)) << run.output;
}

TEST(EndToEnd, AReaderThatHasGoneEndsTheRunQuietly) {
  CommandOptions options = ToFiles();
  options.outputToFile = false;
  options.outputUnread = true;  // nobody reads: the first write fails
  const CommandResult run = RunProgram("x60\r", options);
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.errors, "");
}

// Whether the process sleeps in poll, from the number of the call it is in
// (/proc/<pid>/syscall: "running" while it runs); nothing when that cannot
// be read.
std::optional<bool> WaitsInPoll(pid_t pid) {
  const std::string call = testing::ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  const std::string first = call.substr(0, call.find_first_of(" \n"));
  if (first.empty()) return std::nullopt;
  if (first == "running") return false;
  char* end = nullptr;
  const long number = std::strtol(first.c_str(), &end, 10);
  if (end == first.c_str() || *end != '\0') return std::nullopt;
#if defined(SYS_poll)
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Standard input that a program before this one left non-blocking: a read
// that finds nothing yet fails with EAGAIN, which is no end of the input.
// The input is written only once the program waits for it.
TEST(EndToEnd, NonBlockingInputIsWaitedFor) {
  bool waiting = false, unknown = false;
  CommandOptions options = ToFiles();
  options.inputFromFile = false;
  options.nonBlockingInput = true;
  options.inputWhen = [&](pid_t pid) {
    const std::optional<bool> inPoll = WaitsInPoll(pid);
    unknown = !inPoll;
    waiting = inPoll.value_or(false);
    return unknown || waiting;
  };
  const CommandResult run = RunProgram("x60\r", options);
  if (unknown) GTEST_SKIP() << "/proc/<pid>/syscall cannot be read here";
  EXPECT_TRUE(waiting) << "ended before its input came, with " << run.output;
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(MaskTimeStamps(run.output), testing::kSixtyDigitTranscript);
}

// A file that reaches its size limit (ulimit -f, in blocks of 512 bytes)
// takes what fits; the run ends with the reason on standard error and
// status 1, as for any output that cannot be written, instead of being
// killed by SIGXFSZ.
TEST(EndToEnd, AFileAtItsSizeLimitEndsTheRunWithStatus1) {
  constexpr std::size_t kLimit = 1024;
  const CommandResult run =
      RunProgram("x1000\r", ToFiles(), {"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\"", TARNOVIK_PROGRAM});
  EXPECT_EQ(run.status, 1) << Describe(run);
  EXPECT_EQ(run.errors, std::string(expected::cannotWriteOutput) + std::strerror(EFBIG) + "\n");
  EXPECT_EQ(run.output.size(), kLimit);
}

}  // namespace
}  // namespace tarnovik
