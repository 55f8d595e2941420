#pragma once
// When each piece of an evaluation ran, and on which thread: what the
// benchmark shows of a schedule. An evaluation given no trace records
// nothing and reads no clock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace tarnovik::engine {

class Trace {
 public:
  using Clock = std::chrono::steady_clock;

  struct Span {
    const char* what = nullptr;  // a string literal
    std::thread::id thread;
    Clock::time_point start, end;
  };

  // Keeps the first `capacity` spans; later ones are counted only.
  explicit Trace(std::size_t capacity = std::size_t{1} << 16)
      : spans_(std::make_unique<Span[]>(capacity)), capacity_(capacity) {}

  void Record(const char* what, Clock::time_point start, Clock::time_point end) {
    const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i < capacity_) spans_[i] = {what, std::this_thread::get_id(), start, end};
  }

  // The spans recorded, once nothing records any more.
  std::vector<Span> Spans() const {
    const std::size_t n = std::min(next_.load(), capacity_);
    return std::vector<Span>(spans_.get(), spans_.get() + n);
  }
  std::size_t Dropped() const { return next_.load() > capacity_ ? next_.load() - capacity_ : 0; }

  // Records its own lifetime as a span of `what`, when there is a trace.
  class Scope {
   public:
    Scope(Trace* trace, const char* what) : trace_(trace), what_(what) {
      if (trace_ != nullptr) start_ = Clock::now();
    }
    ~Scope() {
      if (trace_ != nullptr) trace_->Record(what_, start_, Clock::now());
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Trace* trace_;
    const char* what_;
    Clock::time_point start_;
  };

 private:
  std::unique_ptr<Span[]> spans_;
  std::size_t capacity_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace tarnovik::engine
