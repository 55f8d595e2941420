/*
 * Runs the checked engine in this process with a trace attached, once a round, and prints how the
 * threads spent the round of median time. The trace yields spans, each with a name, a thread, a
 * start and an end; these are grouped by name into pieces and by thread into chart lines. All
 * times are shown relative to the start of the chosen round. Spans may lie inside one another, so
 * the chart, the busy time of a thread and the sums per piece each treat the overlap in their own
 * way.
 */
#include "bench/schedule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pi/definition/sizing.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/support/probe.h"
#include "pi/engines/support/parallel/trace.h"

namespace tarnovik {
namespace {

using Clock = engine::Trace::Clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The spans of one name added up over all threads. firstMs starts far above any real time so that
// the first span replaces it.
struct Piece {
  std::string what;
  char letter = '?';
  int spans = 0;
  double firstMs = 1e300, lastMs = 0, busyMs = 0;
};

// The length of the union of [start, end) intervals.
double Covered(std::vector<std::pair<double, double>> intervals) {
  // Sorted by start, each interval adds only what lies beyond the furthest end so far. [0, 5), [2,
  // 3) and [4, 8) add 5, nothing and 3, so the total is 8 and nested spans are not counted twice.
  std::sort(intervals.begin(), intervals.end());
  double total = 0, reach = -1e300;
  for (const auto& [start, end] : intervals) {
    if (end <= reach) continue;
    total += end - std::max(start, reach);
    reach = end;
  }
  return total;
}

}  // namespace

void PrintSchedule(std::int32_t digits, int threads, int rounds) {
  const Sizes sizes = ComputeSizes(digits).sizes;
  struct Round {
    // Held by pointer, so a Round can move into the vector while its trace stays where it is.
    std::unique_ptr<engine::Trace> trace;
    Clock::time_point start, end;
  };
  std::vector<Round> runs;
  for (int round = 0; round < rounds; ++round) {
    Round run{std::make_unique<engine::Trace>(), {}, {}};
    engine::Probe probe;
    probe.trace = run.trace.get();
    LimbArray limbs(sizes.TopLimb);
    // The probe is a local of this round, so it is uninstalled below before it goes out of scope.
    engine::InstallProbe(&probe);
    // Read from the trace's own clock, which lets the span times be subtracted from it later.
    run.start = Clock::now();
    engine::checked::EvaluateChecked(sizes.Terms, limbs, threads);
    run.end = Clock::now();
    engine::InstallProbe(nullptr);
    runs.push_back(std::move(run));
  }
  // Indices are sorted instead of the rounds themselves, which keeps the traces in place.
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return runs[a].end - runs[a].start < runs[b].end - runs[b].start; });
  // Needs at least one round. With an even number this picks the slower of the middle two: of
  // four, index 2.
  const Round& shown = runs[order[order.size() / 2]];
  const double totalMs = Ms(shown.end - shown.start);
  const std::vector<engine::Trace::Span> spans = shown.trace->Spans();

  // Threads numbered in the order they first start a piece; pieces
  // lettered in the order they first start.
  std::vector<engine::Trace::Span> byStart = spans;
  std::sort(byStart.begin(), byStart.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  std::map<std::thread::id, int> threadNumber;
  std::map<std::string, Piece> pieces;
  std::vector<std::string> pieceOrder;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (const auto& span : byStart) {
    // The size is taken before the insertion, so the first thread becomes 0; for a thread already
    // known, emplace changes nothing.
    threadNumber.emplace(span.thread, static_cast<int>(threadNumber.size()));
    auto [it, added] = pieces.emplace(span.what, Piece{});
    Piece& piece = it->second;
    if (added) {
      piece.what = span.what;
      // There are 52 letters; pieces after those share the question mark and can be told apart
      // only in the tables.
      piece.letter = pieceOrder.size() < letters.size() ? letters[pieceOrder.size()] : '?';
      pieceOrder.push_back(span.what);
    }
    ++piece.spans;
    piece.firstMs = std::min(piece.firstMs, Ms(span.start - shown.start));
    piece.lastMs = std::max(piece.lastMs, Ms(span.end - shown.start));
    // A span nested in another counts in both pieces, so this column may add up to more than the
    // threads' busy time.
    piece.busyMs += Ms(span.end - span.start);
  }

  std::printf("The checked engine at %d digits asked for %d threads: %.2f ms (%s of %d).\n\n", digits, threads,
              totalMs, rounds > 1 ? "the evaluation of median time" : "one evaluation", rounds);
  // The chart: each column a slice of the evaluation's time, showing the
  // innermost piece that covers the slice's middle on that thread.
  constexpr int kColumns = 100;
  std::printf("One column is %.3f ms; each line a thread, with its time in pieces and idle:\n\n```\n",
              totalMs / kColumns);
  std::vector<std::vector<std::pair<double, double>>> busy(threadNumber.size());
  for (const auto& span : spans)
    busy[static_cast<std::size_t>(threadNumber[span.thread])].push_back(
        {Ms(span.start - shown.start), Ms(span.end - shown.start)});
  for (const auto& [id, number] : threadNumber) {
    std::string line(kColumns, '.');
    for (int c = 0; c < kColumns; ++c) {
      // The middle of the slice: with a total of 200 ms a column is 2 ms wide, column 0 looks at 1
      // ms and column 99 at 199 ms.
      const double t = totalMs * (c + 0.5) / kColumns;
      double shortest = 1e300;
      for (const auto& span : spans) {
        if (span.thread != id) continue;
        const double a = Ms(span.start - shown.start), b = Ms(span.end - shown.start);
        // Of nested spans covering this moment the innermost is the shortest. A span that falls
        // between two such moments leaves no letter but still counts in the busy time and the
        // tables.
        if (a <= t && t < b && b - a < shortest) {
          shortest = b - a;
          line[static_cast<std::size_t>(c)] = pieces[span.what].letter;
        }
      }
    }
    // The union and not the sum, so that the figure cannot exceed the time from the thread's first
    // start to its last end.
    const double covered = Covered(busy[static_cast<std::size_t>(number)]);
    std::printf("T%-2d %s %5.1f ms busy\n", number, line.c_str(), covered);
  }
  std::printf("```\n\n| | piece | spans | first start, ms | last end, ms | time in it, ms (all threads) |\n"
              "|---|---|---:|---:|---:|---:|\n");
  for (const std::string& what : pieceOrder) {
    const Piece& p = pieces[what];
    std::printf("| %c | %s | %d | %.2f | %.2f | %.2f |\n", p.letter, p.what.c_str(), p.spans, p.firstMs, p.lastMs,
                p.busyMs);
  }
  // The longest spans: where a chain of steps waits for one.
  std::vector<engine::Trace::Span> longest = spans;
  std::sort(longest.begin(), longest.end(),
            [](const auto& a, const auto& b) { return a.end - a.start > b.end - b.start; });
  if (longest.size() > 12) longest.resize(12);
  std::printf("\nThe longest spans:\n\n| piece | thread | start, ms | end, ms | ms |\n|---|---:|---:|---:|---:|\n");
  for (const auto& span : longest)
    std::printf("| %s | T%d | %.2f | %.2f | %.2f |\n", span.what, threadNumber[span.thread], Ms(span.start - shown.start),
                Ms(span.end - shown.start), Ms(span.end - span.start));
  // The chart and the tables above are built from recorded spans alone, so this line says how many
  // they lack.
  if (shown.trace->Dropped() > 0)
    std::printf("\n%zu spans more were not recorded.\n", shown.trace->Dropped());
}

}  // namespace tarnovik
