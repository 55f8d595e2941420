// The built program, run with standard input and output redirected to files
// in a temporary directory.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "console/model/text/cp437.h"
#include "dialogue/digit_count.h"
#include "support/dialogue/conversion_table.h"
#include "support/dialogue/transcripts.h"
#include "support/temporary_directory.h"

#ifndef TARNOVIK_PROGRAM
#error "TARNOVIK_PROGRAM must name the program under test"
#endif

namespace tarnovik {
namespace {

namespace fs = std::filesystem;

constexpr auto kLongestRun = std::chrono::seconds(120);

struct Transcript {
  std::string out;
  int status = -1;  // exit status, or -1 when the run was stopped or crashed
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A descriptor for the program's standard streams, closed on exec so that
// only the copies given to StartProgram reach it.
int OpenForProgram(const fs::path& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0600); }

// Starts the program with `in`, `out` and `err` as its standard input,
// output and error (-1: the test's own), after `prepare` (a chdir, a limit)
// has run in the child; the test's copies of them are closed.
pid_t StartProgram(int in, int out, int err = -1, const std::function<bool()>& prepare = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (prepare && !prepare()) ::_exit(127);
    const int streams[] = {in, out, err};
    for (int fd = 0; fd < 3; ++fd)
      if (streams[fd] >= 0 && ::dup2(streams[fd], fd) < 0) ::_exit(127);
    ::execl(TARNOVIK_PROGRAM, TARNOVIK_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (const int fd : {in, out, err})
    if (fd >= 0) ::close(fd);
  return child;
}

// Starts the program with `input` as its standard input file. Its standard
// output goes to a file, or, when `stopWhen` is given, to a pipe that is read
// until stopWhen holds for what has arrived; the program is then stopped.
Transcript RunProgram(const std::string& input,
                      const std::function<bool(const std::string&)>& stopWhen = nullptr) {
  const testing::TemporaryDirectory dir("tarnovik-e2e");
  const fs::path inPath = dir.path() / "in", outPath = dir.path() / "out";
  std::ofstream(inPath, std::ios::binary) << input;

  int pipeEnds[2] = {-1, -1};
  if (stopWhen && ::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int in = OpenForProgram(inPath, O_RDONLY);
  const int out = stopWhen ? pipeEnds[1] : OpenForProgram(outPath, O_WRONLY | O_CREAT | O_TRUNC);
  if (in < 0 || out < 0) throw std::runtime_error("cannot open the program's streams");
  const pid_t child = StartProgram(in, out, -1, [&] { return ::chdir(dir.path().c_str()) == 0; });

  Transcript transcript;
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  bool stopped = false;
  if (stopWhen) {
    for (;;) {
      pollfd readable{pipeEnds[0], POLLIN, 0};
      if (::poll(&readable, 1, 100) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        transcript.out.append(buffer, static_cast<std::size_t>(n));
        if (stopWhen(transcript.out)) break;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
    }
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    stopped = true;
  }
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      stopped = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!stopWhen) transcript.out = ReadFile(outPath);
  if (!stopped && WIFEXITED(status)) transcript.status = WEXITSTATUS(status);
  return transcript;
}

// The groups listed after "pi=3.", counted by their five characters.
int GroupsListed(const std::string& out) {
  const std::size_t head = out.find("pi=3.\r\n");
  if (head == std::string::npos) return -1;
  int characters = 0;
  for (std::size_t at = head + 7;;) {
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    characters += static_cast<int>(end - at);
    at = end + 2;
  }
  return characters / 5;
}

using testing::MaskTimeStamps;
const std::string& kTitle = testing::kTitleTranscript;
const std::string& kPrompt = testing::kPromptTranscript;
const std::string kCorrect = "Korrigieren Sie die Eingabe\r\n";

TEST(EndToEnd, SixtyDigitsTranscript) {
  const Transcript run = RunProgram("x60\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(MaskTimeStamps(run.out), testing::kSixtyDigitTranscript);
}

TEST(EndToEnd, EmptyInputShowsTheTitleAndEnds) {
  const Transcript run = RunProgram("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kTitle);
}

TEST(EndToEnd, EndOfInputInsideTheEntryLine) {
  const Transcript run = RunProgram("x12");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kTitle + kPrompt +
                         "Eingabe nach Dateiende in Modul TARNOVIK an Adresse 1A05:02D1\r\n");
}

TEST(EndToEnd, RefusedCountReportsAfterOneEmptyLineWithoutATimeStamp) {
  const Transcript run = RunProgram("x-20\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kTitle + kPrompt + "\r\nIndex au\xC3\x9F" "erhalb des Bereichs in Modul TARNOVIK an Adresse 1C3A:012B\r\n");
}

TEST(EndToEnd, InterruptionByteEndsTheRunWithoutAKeyWait) {
  const Transcript run = RunProgram("x12\x03" "60\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kTitle + "how many digits? *Unterbrochen*");
}

TEST(EndToEnd, LineFeedEndsTheLineAndTheFinalWaitTakesAnyByte) {
  const Transcript run = RunProgram("x100\nq");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(GroupsListed(run.out), 26);
}

TEST(EndToEnd, FailedAttemptsRepeatTheEntry) {
  const Transcript run = RunProgram("xabc\r\n1e10\r\n8\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(MaskTimeStamps(run.out),
            kTitle + kPrompt + "\r\n" + kCorrect + kPrompt + "\r\n\xC3\x9C" "berlauf\r\n" + kCorrect +
                kPrompt + "hh:mm:ss\r\n\r\npi=3.\r\n 1415 9265 3589\r\n\r\nhh:mm:ss\r\n");
}

// Every row of the conversion table typed into the program, but for the counts
// that take long or that sizing refuses. An accepted count shows in the number
// of groups listed, Digits \ 4 + 1; a failed line is followed by 5, which the
// program must then take (two groups).
TEST(EndToEnd, EveryRowOfTheConversionTable) {
  for (const testing::ConversionCase& row : testing::ConversionTable()) {
    const bool accepted = row.outcome == DigitCountParse::Outcome::Value;
    if (accepted && (row.value < -3 || row.value > 2000)) continue;
    const Transcript run = RunProgram("x" + std::string(row.line) + "\r5\r");
    EXPECT_EQ(run.status, 0) << row.line;
    std::string entry = kPrompt;
    if (!accepted) {
      entry += "\r\n";
      if (!row.message.empty()) entry.append(row.message).append("\r\n");
      entry += kCorrect + kPrompt;
    }
    EXPECT_EQ(run.out.substr(0, kTitle.size() + entry.size()), kTitle + entry) << row.line;
    EXPECT_EQ(GroupsListed(run.out), accepted ? row.value / 4 + 1 : 2) << row.line;
  }
}

TEST(EndToEnd, TheLimitsOfThe32BitRangeAreTakenAndThenRefusedBySizing) {
  for (const char* line : {"2147483647", "-2147483648"}) {
    const Transcript run = RunProgram("x" + std::string(line) + "\r");
    EXPECT_EQ(run.status, 0) << line;
    EXPECT_EQ(run.out,
              kTitle + kPrompt + "\r\n\xC3\x9C" "berlauf in Modul TARNOVIK an Adresse 1C3A:00F4\r\n")
        << line;
  }
}

TEST(EndToEnd, HexadecimalWithTheLongMarkIsTakenAs65535) {
  // 65535 digits take long to compute: the run is stopped once the start time
  // stamp shows that the count was accepted (and that output is not held back).
  auto started = [](const std::string& out) {
    return MaskTimeStamps(out).ends_with(kPrompt + "hh:mm:ss\r\n");
  };
  const Transcript run = RunProgram("x&HFFFF&\r", started);
  EXPECT_TRUE(started(run.out)) << run.out;
}

TEST(EndToEnd, AReaderThatHasGoneEndsTheRunQuietly) {
  const testing::TemporaryDirectory dir("tarnovik-e2e");
  const fs::path inPath = dir.path() / "in", errPath = dir.path() / "err";
  std::ofstream(inPath, std::ios::binary) << "x60\r";
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  ::close(pipeEnds[0]);  // nobody reads: the first write fails
  const int in = OpenForProgram(inPath, O_RDONLY);
  const int err = OpenForProgram(errPath, O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(in, 0);
  ASSERT_GE(err, 0);
  const pid_t child = StartProgram(in, pipeEnds[1], err);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(errPath), "");
}

// Whether the process sleeps in poll, from the number of the call it is in
// (/proc/<pid>/syscall: "running" while it runs); nothing when that cannot
// be read.
std::optional<bool> WaitsInPoll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(in >> first)) return std::nullopt;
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
  const testing::TemporaryDirectory dir("tarnovik-e2e");
  const fs::path outPath = dir.path() / "out";
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(input[0], F_SETFL, ::fcntl(input[0], F_GETFL) | O_NONBLOCK), 0);
  const int out = OpenForProgram(outPath, O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(out, 0);
  const pid_t child = StartProgram(input[0], out);
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  int status = 0;
  bool waiting = false, ended = false;
  while (!waiting && !ended && std::chrono::steady_clock::now() < deadline) {
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (ended) break;
    const std::optional<bool> inPoll = WaitsInPoll(child);
    if (!inPoll) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ::close(input[1]);
      GTEST_SKIP() << "/proc/<pid>/syscall cannot be read here";
    }
    waiting = *inPoll;
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string head = ReadFile(outPath);
  if (!ended) {
    const char bytes[] = "x60\r";
    EXPECT_EQ(::write(input[1], bytes, 4), 4);
  }
  ::close(input[1]);
  if (!ended) {
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  EXPECT_TRUE(waiting) << "ended before its input came, with " << head;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(MaskTimeStamps(ReadFile(outPath)), testing::kSixtyDigitTranscript);
}

// A file that reaches its size limit (ulimit -f) takes what fits; the run
// ends with the reason on standard error and status 1, as for any output
// that cannot be written, instead of being killed by SIGXFSZ.
TEST(EndToEnd, AFileAtItsSizeLimitEndsTheRunWithStatus1) {
  constexpr rlim_t kLimit = 1024;
  const testing::TemporaryDirectory dir("tarnovik-e2e");
  const fs::path inPath = dir.path() / "in", outPath = dir.path() / "out", errPath = dir.path() / "err";
  std::ofstream(inPath, std::ios::binary) << "x1000\r";
  const int in = OpenForProgram(inPath, O_RDONLY);
  const int out = OpenForProgram(outPath, O_WRONLY | O_CREAT | O_TRUNC);
  const int err = OpenForProgram(errPath, O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  ASSERT_GE(err, 0);
  const pid_t child = StartProgram(in, out, err, [] {
    const rlimit limit{kLimit, kLimit};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(errPath), "tarnovik: cannot write standard output: " + std::string(std::strerror(EFBIG)) + "\n");
  EXPECT_EQ(fs::file_size(outPath), kLimit);
}

}  // namespace
}  // namespace tarnovik
