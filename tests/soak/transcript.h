#pragma once
// What tarnovik must write to redirected standard output for a given
// redirected standard input, and the check of a transcript against it.
//
// The expected run is worked out from the input with the program's own line
// editor and conversion (each fuzzed on its own elsewhere): the first byte
// ends the title screen's key wait, then each line typed is refused,
// rejected with its message, or accepted; an accepted count is listed or
// refused by the sizing; a break key or the end of the input ends the
// entry. The check then reads the transcript line by line, CR LF ended, as
// valid UTF-8: the four title lines, each attempt as it must look, the
// listing with the right number of groups in lines of fifteen, the first
// digits equal to pi's, and the time stamps in their form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnovik::soak {

struct ExpectedRun {
  enum class Attempt : std::uint8_t { Refused, Overflow, TypeMismatch };
  enum class Ending : std::uint8_t {
    TitleOnly,     // no input at all: the title screen, then the end
    EndOfInput,    // the input ends inside an entry line
    Interrupted,   // Ctrl+C or Ctrl+Break in the entry
    Listed,        // the count was accepted and listed
    SizingFailed,  // the count was accepted and refused by the sizing
  };
  std::vector<Attempt> attempts;  // the attempts not accepted, in order
  Ending ending = Ending::TitleOnly;
  std::int32_t count = 0;  // for Listed and SizingFailed
};

ExpectedRun PredictRun(const std::string& input);

// Empty when the transcript is what `run` must produce; otherwise what is wrong.
std::optional<std::string> CheckTranscript(const std::string& output, const ExpectedRun& run);

// Whether an unfinished transcript has got as far as the computation: the
// start time stamp is out and nothing after it. A run stopped there is slow,
// not stuck.
bool StoppedInComputation(const std::string& output);

}  // namespace tarnovik::soak
