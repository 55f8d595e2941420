// The soak tools' command line: what it takes, and that it refuses a wrong
// one whole instead of running with part of it.

#include "soak/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnovik::soak {
namespace {

// The initial values are what an option not given must leave behind; no test passes 300 itself, so
// a change to streams shows.
struct Parsed {
  std::string program, save;
  std::uint64_t streams = 300;
  std::optional<std::uint64_t> seed;
  double bound = 30;
  std::optional<std::string> wrong;
};

Parsed Parse(std::vector<std::string> args) {
  Parsed parsed;
  CommandLine line;
  line.Required("--program", parsed.program, "PATH")
      .Count("--streams", parsed.streams)
      .Count("--seed", parsed.seed, "S")
      .Seconds("--bound", parsed.bound)
      .Text("--save", parsed.save, "DIR");
  // CommandLine::Parse starts at index 1; without a tool name in front it would skip the first
  // option and read its value as a name.
  args.insert(args.begin(), "tool");
  std::vector<char*> argv;
  // The pointers go into the strings of args, so args must not grow or shrink from here on.
  for (std::string& arg : args) argv.push_back(arg.data());
  parsed.wrong = line.Parse(static_cast<int>(argv.size()), argv.data());
  return parsed;
}

TEST(SoakCommandLine, TakesEachValueWhereItIsDeclared) {
  const Parsed parsed =
      Parse({"--streams", "12", "--program", "/bin/x", "--seed", "0", "--bound", "2.5", "--save", "out"});
  EXPECT_EQ(parsed.wrong, std::nullopt);
  EXPECT_EQ(parsed.program, "/bin/x");
  EXPECT_EQ(parsed.streams, 12u);
  // A seed of 0 counts as given, unlike the nullopt of the defaults below.
  EXPECT_EQ(parsed.seed, std::optional<std::uint64_t>(0));
  EXPECT_EQ(parsed.bound, 2.5);
  EXPECT_EQ(parsed.save, "out");
  const Parsed defaults = Parse({"--program", "p"});
  EXPECT_EQ(defaults.wrong, std::nullopt);
  EXPECT_EQ(defaults.streams, 300u);
  EXPECT_EQ(defaults.seed, std::nullopt);
}

TEST(SoakCommandLine, RefusesAWrongLineWithItsReason) {
  // Among the counts, from_chars stops at the x of 12x, takes no minus sign for an unsigned type,
  // and finds the twenty nines out of range, as 64 bits end at 18446744073709551615.
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{}, "--program is missing"},
      {{"--program", "p", "--streams"}, "--streams needs a value"},
      {{"--program", "p", "--stream", "5"}, "unknown option --stream"},
      {{"--program", "p", "--streams", "12x"}, "not a value for --streams: 12x"},
      {{"--program", "p", "--streams", "-1"}, "not a value for --streams: -1"},
      {{"--program", "p", "--streams", "99999999999999999999"}, "not a value for --streams: 99999999999999999999"},
      {{"--program", "p", "--seed", ""}, "not a value for --seed: "},
      {{"--program", "p", "--bound", "0"}, "not a value for --bound: 0"},
      {{"--program", "p", "--bound", "1s"}, "not a value for --bound: 1s"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.wrong, c.reason);
    // No case gives --streams a good value, and ParseCount stores a number only once the whole
    // text has passed, so 12x must not leave 12.
    EXPECT_EQ(parsed.streams, 300u) << c.reason;  // nothing half taken
  }
}

TEST(SoakCommandLine, UsageShowsTheRequiredValueAndTheOthersInBrackets) {
  std::string program;
  std::uint64_t streams = 0;
  CommandLine line;
  line.Required("--program", program, "PATH").Count("--streams", streams);
  EXPECT_EQ(line.Usage("tool"), "usage: tool --program PATH [--streams N]");
}

}  // namespace
}  // namespace tarnovik::soak
