/*
 * Times the checked engine's stages separately on one thread and sets them against the whole
 * evaluation. What the later stages take as input is computed once beforehand and captured by
 * reference, so preparing it adds nothing to their times. The stages then run in turn for a number
 * of rounds, and the fastest time of each is kept. The whole engine must remain the last entry of
 * the list, since the table takes that entry as the total and those before it as its parts.
 */
#include "bench/stages.h"

#include <gmpxx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pi/engines/checked/chudnovsky.h"
#include "pi/engines/checked/corrections.h"
#include "pi/engines/checked/engine.h"
#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/support/series/first_term.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/conversion/limbs.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/definition/sizing.h"

namespace tarnovik {
namespace {

struct Stage {
  std::string name;
  std::function<void()> run;
  // Infinity, so that the first run is taken whatever it took.
  double bestMs = std::numeric_limits<double>::infinity();
};

}  // namespace

void PrintStages(std::int32_t digits, int rounds) {
  const Sizes sizes = ComputeSizes(digits).sizes;
  const engine::SeriesShape shape = engine::SeriesShape::Of(sizes.TopLimb, sizes.Terms);
  engine::Workers workers(1);

  // What each stage takes from the ones before, made once.
  const mpz_class firstTerm = engine::FirstTermOf(shape, engine::PowerOfBase(sizes.TopLimb - 1)).value;
  mpz_class piHigh = engine::checked::QuarterPiTimesPowerOfBase(sizes.TopLimb, workers);
  LimbArray limbs(sizes.TopLimb);
  // Drops the lowest 64 bits in place, before any timing, so the conversion stage starts from the
  // shortened number.
  mpz_fdiv_q_2exp(piHigh.get_mpz_t(), piHigh.get_mpz_t(), 64);
  // Shared by the pass scan and the remainder tree, which therefore work from the same starting
  // point.
  const std::int64_t j = engine::EstimateTailStart(shape, firstTerm);

  std::vector<Stage> stages = {
      {"N and the first term", [&] { engine::FirstTermOf(shape, engine::PowerOfBase(sizes.TopLimb - 1)); }},
      {"pi by the Chudnovsky series", [&] { engine::checked::QuarterPiTimesPowerOfBase(sizes.TopLimb, workers); }},
      {"the conversion into base 10000", [&] { engine::LimbsOfFourTimes(piHigh, limbs, workers); }},
      {"the direct phase's residues (rho)", [&] { engine::checked::FixedRho(shape, workers); }},
      {"the pass scan", [&] {
         engine::EstimateTailStart(shape, firstTerm);
         engine::PassScanner(shape).Scan(0, firstTerm, 2, j);
       }},
      {"the Euler residues' remainder tree", [&] { engine::checked::ComputeResidueFractions(shape, firstTerm, j, workers); }},
      {"the whole checked engine", [&] { engine::checked::EvaluateChecked(sizes.Terms, limbs, 1); }},
  };
  // Rounds on the outside spread the runs of each stage over time, so a slow spell does not fall
  // on one stage alone.
  for (int round = 0; round < rounds; ++round) {
    for (Stage& stage : stages) {
      const auto start = std::chrono::steady_clock::now();
      stage.run();
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      stage.bestMs = std::min(stage.bestMs, took.count());
    }
  }

  double parts = 0;
  for (std::size_t s = 0; s + 1 < stages.size(); ++s) parts += stages[s].bestMs;
  const double whole = stages.back().bestMs;
  std::printf("The checked engine's stages at %d digits on one thread: ms, minimum of %d runs each.\n\n", digits,
              rounds);
  std::printf("| stage | ms | share of the whole |\n|---|---:|---:|\n");
  for (std::size_t s = 0; s + 1 < stages.size(); ++s)
    std::printf("| %s | %.1f | %.0f %% |\n", stages[s].name.c_str(), stages[s].bestMs, 100 * stages[s].bestMs / whole);
  // The minima may come from different rounds, so the parts can add up to more than the whole; the
  // rest is then shown as 0. With a whole of 50 ms and parts of 47 ms it is 3.0 ms, or 6 %.
  std::printf("| the rest (losses, the last passes, the final sum, allocation) | %.1f | %.0f %% |\n",
              std::max(0.0, whole - parts), 100 * std::max(0.0, whole - parts) / whole);
  std::printf("| %s | %.1f | 100 %% |\n", stages.back().name.c_str(), whole);
}

}  // namespace tarnovik
