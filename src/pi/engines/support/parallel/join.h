#pragma once

#include <atomic>

namespace tarnovik::engine {

// The inputs of a step that runs once all of them are there: each input
// arrives once, and the one that arrives last runs the step, on its own
// thread, right away. What every input wrote before arriving is visible to
// the step.
class Join {
 public:
  explicit Join(int inputs = 0) : pending_(inputs) {}
  Join(const Join&) = delete;
  Join& operator=(const Join&) = delete;

  // Before any input can arrive.
  void Expect(int inputs) { pending_.store(inputs, std::memory_order_relaxed); }
  // More inputs, while one already counted has yet to arrive, so that the
  // count cannot have reached 0 (a part that splits in two, a hold taken
  // before the work that releases it starts).
  void Add(int inputs) { pending_.fetch_add(inputs, std::memory_order_relaxed); }
  // True for the last input.
  bool Arrive() { return pending_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

 private:
  std::atomic<int> pending_;
};

}  // namespace tarnovik::engine
