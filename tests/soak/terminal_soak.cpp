// tarnovik_terminal_soak: random byte streams typed into tarnovik on a
// pseudo-terminal, as a user at a terminal might type or paste them. Every
// run must end with status 0 (a few Ctrl+C typed afterwards end whatever the
// stream left it waiting for), give the terminal back as it was found, and
// leave on the terminal exactly the screen that the same keystrokes leave in
// the in-memory model of the program: each cell's character, every cell in
// the program's colours, time stamps apart. Every other stream goes in as
// redirected standard input instead (as `tarnovik < file` at a terminal),
// the screen still on the terminal.
//
//   tarnovik_terminal_soak --program PATH [--streams N] [--seed S] [--only I]

#include <signal.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/model/text/cp437.h"
#include "support/console/run_scope.h"
#include "support/console/memory_console.h"
#include "console/terminal/key_decoder.h"
#include "console/model/text/utf8.h"
#include "dialogue/main_sequence.h"
#include "support/escaped.h"
#include "support/process/wait_status.h"
#include "support/pty/job.h"
#include "support/pty/screen_checks.h"
#include "support/texts/expected_texts.h"
#include "soak/command_line.h"
#include "soak/stream_maker.h"

namespace {

using namespace std::chrono_literals;
using tarnovik::testing::Escaped;
using tarnovik::testing::JobOptions;
using tarnovik::testing::PtyJob;
using tarnovik::testing::VtermScreen;

constexpr int kEndingKeys = 4;  // Ctrl+C: into the entry, interrupted, the report's wait, spare

// The screen the keystrokes, or the redirected input, leave in the model,
// its clock at 12:00:00.
tarnovik::Screen ModelScreen(const std::string& stream, bool redirected) {
  tarnovik::KeyDecoder decoder;
  decoder.Push(stream);
  std::vector<tarnovik::Key> keys;
  for (;;) {
    const tarnovik::DecodeStep step = decoder.Next(true);
    if (step.status == tarnovik::DecodeStep::Status::Empty) break;
    if (step.status == tarnovik::DecodeStep::Status::Key) keys.push_back(step.key);
  }
  tarnovik::MemoryConsole console;
  console.SetClock({12, 0, 0, 0});
  if (redirected) {
    console.streams().stdinIsConsole = false;
    console.streams().stdinBytes = stream;
  } else {
    console.keys().Type(keys);
    for (int i = 0; i < kEndingKeys; ++i) console.keys().Type({tarnovik::Key::Char(tarnovik::KeyChar::kCtrlC)});
  }
  const tarnovik::testing::RunScope run(console);
  try {
    tarnovik::RunMainSequence(console);
  } catch (const tarnovik::testing::RunEnded&) {
  }
  return console.screen();
}

std::string CellText(const VtermScreen& screen, int row, int column) {
  const char32_t c = screen.Cell(row, column).character;
  return c == 0 ? " " : tarnovik::EncodeUtf8(c);
}

// What is wrong with the screen the terminal shows, if anything.
std::optional<std::string> CompareScreens(const VtermScreen& terminal, const tarnovik::Screen& model) {
  for (int row = 1; row <= tarnovik::Screen::kRows; ++row) {
    const std::string modelRow = model.RowText(row);
    const bool stamp = modelRow.rfind("12:00:00" + std::string(72, ' '), 0) == 0;
    std::string shown;
    for (int column = 1; column <= tarnovik::Screen::kColumns; ++column) {
      const std::string cell = CellText(terminal, row, column);
      shown += cell;
      const tarnovik::testing::VtermCell colours = terminal.Cell(row, column);
      if (colours.foreground != 10 || colours.background != 1)
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " is colour " +
               std::to_string(colours.foreground) + " on " + std::to_string(colours.background);
      if (stamp && column <= 8) continue;
      // Code 0x7F, which redirected input can place in the line, is the PC's house.
      const char code = modelRow[static_cast<std::size_t>(column - 1)];
      const std::string want = code == '\x7f' ? "\u2302" : tarnovik::Cp437ToUtf8(std::string(1, code));
      if (cell != want)
        return "row " + std::to_string(row) + " column " + std::to_string(column) + ": the terminal shows \"" +
               terminal.RowText(row) + "\", the model \"" + tarnovik::Cp437ToUtf8(modelRow) + "\"";
    }
    if (stamp && !tarnovik::testing::IsTimeStamp(shown.substr(0, 8))) return "row " + std::to_string(row) + " shows no time stamp: " + shown;
  }
  return std::nullopt;
}

std::optional<std::string> RunOnce(const std::string& program, const std::string& stream, bool redirected) {
  JobOptions options;
  if (redirected) options.stdinBytes = stream;
  PtyJob job(program, options);
  if (!redirected) {
    if (!job.WaitForRow(23, tarnovik::testing::expected::continueLine, 20s)) return "no title screen";
    if (!job.TypeWhileReading(stream)) return "the stream could not be typed";
  }
  for (int i = 0; i < kEndingKeys && !redirected && job.CurrentState() != PtyJob::State::Exited; ++i) {
    // Quiet for longer than the report's pause before its key wait.
    if (!job.WaitForQuiet(400ms)) return "still writing after a minute";
    if (job.CurrentState() == PtyJob::State::Exited) break;
    job.Type("\x03");
  }
  const std::optional<int> status = job.WaitForExit(20s);
  if (!status) return "did not end";
  if (!tarnovik::testing::ExitedWithZero(status)) return tarnovik::testing::Describe(status);
  if (!tarnovik::testing::SameSettings(job.Settings(), job.SettingsAtStart()))
    return "terminal settings not put back: " + tarnovik::testing::DescribeSettings(job.Settings());
  VtermScreen& screen = job.screen();
  if (!screen.CursorVisible()) return "cursor left hidden";
  if (screen.CursorShape() != VTERM_PROP_CURSORSHAPE_BLOCK) return "cursor shape not put back";
  if (job.Output().find("\x1b[?1049") != std::string::npos) return "alternate screen used";
  if (auto problem = CompareScreens(screen, ModelScreen(stream, redirected))) return problem;
  const int row = screen.CursorRow();
  screen.Feed("$");
  if (screen.Cell(row, 1).background != -1 || screen.Cell(row, 1).foreground != -1) return "colours not reset";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program;
  std::uint64_t streams = 20;
  std::optional<std::uint64_t> seedGiven, only;
  tarnovik::soak::CommandLine line;
  line.Required("--program", program, "PATH")
      .Count("--streams", streams)
      .Count("--seed", seedGiven, "S")
      .Count("--only", only, "I");
  if (const auto wrong = line.Parse(argc, argv)) {
    std::fprintf(stderr, "%s\n%s\n", wrong->c_str(), line.Usage(argv[0]).c_str());
    return 2;
  }
  const std::uint64_t seed = tarnovik::soak::SeedOrClock(seedGiven);
  ::signal(SIGPIPE, SIG_IGN);
  std::printf("terminal soak: seed %llu, %llu streams\n", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(only ? 1 : streams));
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  std::uint64_t passed = 0, failed = 0;
  for (std::uint64_t index = only ? *only : 0; index < (only ? *only + 1 : streams); ++index) {
    tarnovik::soak::Random random = tarnovik::soak::StreamRandom(seed, index);
    const std::string stream = tarnovik::soak::MakeStream(random, 12);
    const bool redirected = index % 2 == 1;
    if (const auto problem = RunOnce(program, stream, redirected)) {
      ++failed;
      std::printf("stream %llu (%zu bytes, %s): FAILED: %s\n  bytes: \"%s\"\n",
                  static_cast<unsigned long long>(index), stream.size(), redirected ? "standard input" : "typed",
                  problem->c_str(), Escaped(stream, 400).c_str());
      std::fflush(stdout);
    } else {
      ++passed;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("terminal soak: seed %llu: %llu streams in %.1f s: %llu passed, %llu failed\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(passed + failed), seconds,
              static_cast<unsigned long long>(passed), static_cast<unsigned long long>(failed));
  return failed == 0 ? 0 : 1;
}
