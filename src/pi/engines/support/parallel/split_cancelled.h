#pragma once

#include <exception>

namespace tarnovik::engine {

// Thrown by a split whose halves were dropped because work beside it threw.
// It never reaches the caller: the exception that cancelled the work does.
class SplitCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "work cancelled beside a failure"; }
};

}  // namespace tarnovik::engine
