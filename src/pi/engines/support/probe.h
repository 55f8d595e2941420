#pragma once
// What tests and the benchmark may ask of the engines, in one place: a probe
// of hooks whose defaults change nothing, consulted where a check decides or
// where the work can be watched, so that the arithmetic's functions take
// only arithmetic. The program never sets it; a test or the benchmark sets
// one for as long as it runs the engines, before any thread of theirs starts.

#include <atomic>
#include <cstdint>
#include <functional>

namespace tarnovik::engine {

class Trace;

struct Probe {
  // Every rounding check of the checked engine fails, so that the exact
  // engine answers.
  bool failRoundingChecks = false;
  // Called at every leaf of the residue tree with its passes [lo, hi), on
  // the thread that computes the leaf, before it does.
  std::function<void(std::int64_t lo, std::int64_t hi)> residueLeaf;
  // The relative margin of the exact engine's pass scan, when above 0: a
  // wide one makes it ask for exact terms at many passes.
  double scanMargin = 0;
  // Records the checked engine's pieces, each thread's (the benchmark's
  // schedule).
  Trace* trace = nullptr;
  // The checked engine's threads start at any size, not only where they
  // win: where they do is found so (the benchmark's threads sweep).
  bool threadsAtAnySize = false;
};

inline const Probe kNoProbe{};
inline std::atomic<const Probe*> installedProbe{&kNoProbe};

inline const Probe& ActiveProbe() { return *installedProbe.load(std::memory_order_relaxed); }

// nullptr for the defaults.
inline void InstallProbe(const Probe* probe) { installedProbe.store(probe ? probe : &kNoProbe); }

}  // namespace tarnovik::engine
