#pragma once
// The bytes the page's terminal sends for the keys typed (the same bytes a
// real terminal sends), in the order typed.

#include <chrono>
#include <optional>
#include <string>

namespace tarnovik {

class KeyFeed {
 public:
  virtual ~KeyFeed() = default;

  // All bytes typed and not yet taken, waiting for some at most `timeout`
  // (nothing: until some come). Empty when the time ran out.
  virtual std::string Wait(std::optional<std::chrono::milliseconds> timeout) = 0;

  // Drops the bytes typed and not yet taken.
  virtual void Discard() = 0;
};

}  // namespace tarnovik
