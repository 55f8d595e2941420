// The soak's own yardstick: what it predicts from an input, and that its
// transcript check accepts a right transcript and catches each kind of
// wrong one.

#include <gtest/gtest.h>

#include <string>

#include "soak/transcript.h"
#include "support/dialogue/transcripts.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik::soak {
namespace {

using Attempt = ExpectedRun::Attempt;
using Ending = ExpectedRun::Ending;

TEST(SoakPrediction, FollowsTheEntryLineByLine) {
  struct Case {
    std::string input;
    std::vector<Attempt> attempts;
    Ending ending;
    std::int32_t count;
  } cases[] = {
      {"", {}, Ending::TitleOnly, 0},
      {"x", {}, Ending::EndOfInput, 0},
      {"x10\r", {}, Ending::Listed, 10},
      {"\r10\n", {}, Ending::Listed, 10},
      {"x\r\n20\r", {}, Ending::Listed, 0},  // the LF after CR is dropped, so "" is the accepted line
      {"x\n\n", {}, Ending::Listed, 0},
      {"xabc\r1e10\r1.5%\r", {Attempt::Refused, Attempt::Overflow, Attempt::TypeMismatch}, Ending::EndOfInput, 0},
      {"x12\x03" "5\r", {}, Ending::Interrupted, 0},
      {"x12\x1b" "7\r", {}, Ending::Listed, 7},  // Esc erases the line
      {"x200000\r", {}, Ending::SizingFailed, 200000},
      {"x-12\r", {}, Ending::SizingFailed, -12},
      {"x-11\r", {}, Ending::Listed, -11},
      {"x" + std::string(300, '1') + "\r", {Attempt::Overflow}, Ending::EndOfInput, 0},  // 255 ones
  };
  for (const Case& c : cases) {
    const ExpectedRun run = PredictRun(c.input);
    EXPECT_EQ(run.attempts, c.attempts) << c.input;
    EXPECT_EQ(run.ending, c.ending) << c.input;
    if (c.ending == Ending::Listed || c.ending == Ending::SizingFailed) {
      EXPECT_EQ(run.count, c.count) << c.input;
    }
  }
}

namespace expected = testing::expected;
using testing::ReportLine;

const std::string& kTitle = testing::kTitleTranscript;
const std::string kPrompt{expected::prompt};
const std::string kCorrect = std::string(expected::correctTheEntry) + "\r\n";
const std::string kHead = std::string(expected::resultHead) + "\r\n";
const std::string kFifteenGroups = std::string(expected::sixtyDigitRows[0]) + "\r\n";

// "x1e10\rabc\r60\r": a line rejected, one refused, then 60 digits listed.
const std::string kSixty = kTitle + kPrompt + "\r\n\r\n" + std::string(expected::overflow) + "\r\n" + kCorrect +
                           kPrompt + "\r\n\r\n" + kCorrect + kPrompt + "\r\n12:00:00\r\n\r\n" + kHead +
                           kFifteenGroups + std::string(expected::sixtyDigitRows[1]) + "\r\n\r\n12:00:01\r\n";

ExpectedRun SixtyRun() { return {{Attempt::Overflow, Attempt::Refused}, Ending::Listed, 60}; }

TEST(SoakTranscript, AcceptsRightTranscripts) {
  EXPECT_EQ(CheckTranscript(kSixty, SixtyRun()), std::nullopt);
  EXPECT_EQ(CheckTranscript(kTitle, {}), std::nullopt);
  EXPECT_EQ(CheckTranscript(kTitle + kPrompt + std::string(expected::interrupted), {{}, Ending::Interrupted, 0}),
            std::nullopt);
  EXPECT_EQ(CheckTranscript(kTitle + kPrompt + "\r\n" + ReportLine(expected::pastEndOfInput, "1A05:02D1") + "\r\n",
                            {{}, Ending::EndOfInput, 0}),
            std::nullopt);
  EXPECT_EQ(CheckTranscript(kTitle + kPrompt + "\r\n\r\n" + ReportLine(expected::indexRange, "0002:0001") + "\r\n",
                            {{}, Ending::SizingFailed, -20}),
            std::nullopt);
  // 56 digits: fifteen groups, a full line, then two empty lines.
  EXPECT_EQ(CheckTranscript(kTitle + kPrompt + "\r\n23:59:59\r\n\r\n" + kHead + kFifteenGroups +
                                "\r\n\r\n24:00:00\r\n",
                            {{}, Ending::Listed, 56}),
            std::nullopt);
  // -5 digits: no group at all.
  EXPECT_EQ(CheckTranscript(kTitle + kPrompt + "\r\n01:02:03\r\n\r\n" + kHead + "\r\n\r\n01:02:03\r\n",
                            {{}, Ending::Listed, -5}),
            std::nullopt);
}

TEST(SoakTranscript, CatchesEachKindOfFault) {
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  const std::string faults[] = {
      kSixty.substr(kTitle.size()),                              // no title
      replaced(kSixty, "Euler", "Eular"),                        // a wrong title
      replaced(kSixty, " 5923\r\n", " 5923\n"),                  // LF without CR
      replaced(kSixty, kHead, std::string(expected::resultHead) + "\r\r\n"),  // a stray CR
      replaced(kSixty, "\xC3\x9C", "\x9A"),                      // code page 437 leaked out, not UTF-8
      replaced(kSixty, " 2097 ", " 2098 "),                      // a wrong digit
      replaced(kSixty, " 5923\r\n", " 5923 1234\r\n"),           // a group too many
      replaced(kSixty, "12:00:01", "12:60:01"),                  // no time of day
      replaced(kSixty, "\r\n\r\n12:00:01", "\r\n12:00:01"),      // the empty line after the groups missing
      kSixty + "\r\n",                                           // something after the end
      kSixty.substr(0, kSixty.size() - 2),                       // the last line unfinished
      replaced(kSixty, kCorrect + kPrompt + "\r\n12", kPrompt + "\r\n12"),  // a refusal not reported
  };
  for (const std::string& fault : faults)
    EXPECT_NE(CheckTranscript(fault, SixtyRun()), std::nullopt) << fault;
  EXPECT_NE(CheckTranscript(kTitle + kPrompt + std::string(expected::interrupted) + "\r\n",
                            {{}, Ending::Interrupted, 0}),
            std::nullopt);
  EXPECT_NE(CheckTranscript(kTitle + kPrompt + "\r\n" + ReportLine(expected::pastEndOfInput, "1a05:02d1") + "\r\n",
                            {{}, Ending::EndOfInput, 0}),
            std::nullopt);
}

TEST(SoakTranscript, TellsAComputationStillRunning) {
  EXPECT_TRUE(StoppedInComputation(kTitle + kPrompt + "\r\n12:00:00\r\n"));
  EXPECT_FALSE(StoppedInComputation(kTitle + kPrompt + "\r\n"));
  EXPECT_FALSE(StoppedInComputation(kTitle + kPrompt + "\r\n12:00:00\r\n\r\n"));
}

}  // namespace
}  // namespace tarnovik::soak
