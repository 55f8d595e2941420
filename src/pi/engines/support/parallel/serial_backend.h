/*
 * Runs each piece of work to its end inside the call that hands it over, so an exception goes
 * straight up to the caller and nothing is left to wait for.
 */
#pragma once
// The parallel layer for a build without threads: everything on the calling
// thread.

#include <cstdint>

namespace tarnovik::engine {

class ParallelBackend {
 public:
  explicit ParallelBackend(int) {}

  static int Processors() { return 1; }
  static int Start() { return 1; }
  static bool Running() { return false; }
  static bool Cancelled() { return false; }

  template <typename Work>
  void Run(Work&& work) {
    work();
  }
  template <typename Task>
  void Spawn(Task&& task) {
    task();
  }
  template <typename Task>
  void SpawnBackground(Task&& task) {
    task();
  }
  template <typename First, typename Second>
  void Invoke(First&& first, Second&& second) {
    // In order, so second does not start when first throws.
    first();
    second();
  }
  template <typename Body>
  void For(std::int64_t count, Body& body) {
    for (std::int64_t i = 0; i < count; ++i) body(i);
  }
};

}  // namespace tarnovik::engine
