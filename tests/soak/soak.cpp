// tarnovik_soak: random byte streams into tarnovik on redirected standard
// input (a pipe or a file, in turn), standard output a pipe. Every run must
// end with status 0 within the bound, write nothing to standard error, and
// leave the transcript its input calls for (transcript.h).
//
//   tarnovik_soak --program PATH [--streams N] [--seed S] [--jobs J]
//                 [--bound SECONDS] [--most-slow N] [--only I] [--save DIR]
//
// Stream I of a seed is the same on every machine, so --seed S --only I
// runs one failing stream again; --save writes each failing input to DIR.
// A run still computing at the bound (its transcript ends with the start
// time stamp) is counted as slow, apart from the failures; any other run
// that does not end in time is a failure. More than --most-slow slow runs
// (no limit unless given) fail the soak too: where the bound is far above
// the time the largest count takes, a run still computing there is a hang.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "soak/command_line.h"
#include "soak/stream_maker.h"
#include "soak/transcript.h"
#include "support/escaped.h"
#include "support/process/run_command.h"

namespace {

using tarnovik::testing::Escaped;
using tarnovik::soak::ExpectedRun;
using tarnovik::soak::MakeStream;
using tarnovik::soak::Random;
using tarnovik::soak::StreamRandom;

struct RunResult {
  enum class Verdict { Passed, Slow, Failed } verdict = Verdict::Passed;
  std::string why;
};

RunResult RunOnce(const std::string& program, const std::string& input, bool inputFromFile, double bound) {
  tarnovik::testing::CommandOptions options;
  options.inputFromFile = inputFromFile;
  options.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(bound * 1000));
  options.keepOutput = 8u << 20;
  const tarnovik::testing::CommandResult run = tarnovik::testing::RunCommand({program}, input, options);
  const std::string& output = run.output;
  const std::string& errors = run.errors;

  const ExpectedRun expected = tarnovik::soak::PredictRun(input);
  if (run.timedOut) {
    if (expected.ending == ExpectedRun::Ending::Listed && tarnovik::soak::StoppedInComputation(output))
      return {RunResult::Verdict::Slow, "still computing " + std::to_string(expected.count) + " digits"};
    return {RunResult::Verdict::Failed, "did not end within the bound"};
  }
  if (!run.failure.empty()) return {RunResult::Verdict::Failed, run.failure};
  if (run.status != 0)
    return {RunResult::Verdict::Failed, "exit status " + std::to_string(run.status) + "\n" + errors};
  if (!errors.empty()) return {RunResult::Verdict::Failed, "wrote to standard error:\n" + errors.substr(0, 4000)};
  if (const auto problem = tarnovik::soak::CheckTranscript(output, expected))
    return {RunResult::Verdict::Failed, *problem};
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string program, saveDir;
  std::uint64_t streams = 300, jobs = 4;
  std::optional<std::uint64_t> seedGiven, only, mostSlow;
  double bound = 30;
  tarnovik::soak::CommandLine line;
  line.Required("--program", program, "PATH")
      .Count("--streams", streams)
      .Count("--seed", seedGiven, "S")
      .Count("--jobs", jobs, "J")
      .Seconds("--bound", bound)
      .Count("--most-slow", mostSlow)
      .Count("--only", only, "I")
      .Text("--save", saveDir, "DIR");
  if (const auto wrong = line.Parse(argc, argv)) {
    std::fprintf(stderr, "%s\n%s\n", wrong->c_str(), line.Usage(argv[0]).c_str());
    return 2;
  }
  jobs = std::max<std::uint64_t>(1, jobs);
  const std::uint64_t seed = tarnovik::soak::SeedOrClock(seedGiven);
  std::printf("soak: seed %llu, %llu streams, %llu at a time, bound %.0f s\n", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(only ? 1 : streams), static_cast<unsigned long long>(jobs), bound);
  std::fflush(stdout);

  std::atomic<std::uint64_t> next{only ? *only : 0};
  const std::uint64_t last = only ? *only + 1 : streams;
  std::atomic<std::uint64_t> passed{0}, slow{0}, failed{0}, bytes{0}, attempts{0};
  std::atomic<std::uint64_t> endings[5] = {};
  std::mutex printing;
  auto worker = [&] {
    for (;;) {
      const std::uint64_t index = next++;
      if (index >= last) return;
      Random random = StreamRandom(seed, index);
      const std::string input = MakeStream(random);
      bytes += input.size();
      {
        const ExpectedRun expected = tarnovik::soak::PredictRun(input);
        ++endings[static_cast<std::size_t>(expected.ending)];
        attempts += expected.attempts.size();
      }
      const RunResult result = RunOnce(program, input, index % 2 == 1, bound);
      if (result.verdict == RunResult::Verdict::Passed) {
        ++passed;
        continue;
      }
      std::lock_guard<std::mutex> lock(printing);
      if (result.verdict == RunResult::Verdict::Slow) {
        ++slow;
        std::printf("stream %llu: slow, %s\n", static_cast<unsigned long long>(index), result.why.c_str());
      } else {
        ++failed;
        std::printf("stream %llu (%zu bytes, %s): FAILED: %s\n  input: \"%s\"\n",
                    static_cast<unsigned long long>(index), input.size(), index % 2 ? "file" : "pipe",
                    result.why.c_str(), Escaped(input, 400).c_str());
        if (!saveDir.empty()) std::ofstream(saveDir + "/stream-" + std::to_string(index), std::ios::binary) << input;
      }
      std::fflush(stdout);
    }
  };
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (std::uint64_t j = 0; j < jobs; ++j) workers.emplace_back(worker);
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak: seed %llu: %llu streams (%llu bytes) in %.1f s: %llu passed, %llu slow, %llu failed\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(passed + slow + failed),
              static_cast<unsigned long long>(bytes.load()), seconds, static_cast<unsigned long long>(passed.load()),
              static_cast<unsigned long long>(slow.load()), static_cast<unsigned long long>(failed.load()));
  std::printf("soak: the runs end: %llu after the title, %llu at the end of input in the entry, %llu interrupted, "
              "%llu listed, %llu refused by the sizing; %llu lines not accepted before\n",
              static_cast<unsigned long long>(endings[0].load()), static_cast<unsigned long long>(endings[1].load()),
              static_cast<unsigned long long>(endings[2].load()), static_cast<unsigned long long>(endings[3].load()),
              static_cast<unsigned long long>(endings[4].load()), static_cast<unsigned long long>(attempts.load()));
  if (mostSlow && slow > *mostSlow)
    std::printf("soak: %llu runs still computing at the bound, more than the %llu allowed\n",
                static_cast<unsigned long long>(slow.load()), static_cast<unsigned long long>(*mostSlow));
  return failed == 0 && (!mostSlow || slow <= *mostSlow) ? 0 : 1;
}
