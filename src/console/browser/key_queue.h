#pragma once
// A KeyFeed between two threads: the page's thread pushes what its terminal
// sends, the program's thread waits for it on a condition variable.

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include "console/browser/key_feed.h"

namespace tarnovik {

class KeyQueue final : public KeyFeed {
 public:
  void Push(std::string_view bytes);

  std::string Wait(std::optional<std::chrono::milliseconds> timeout) override;
  void Discard() override;

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string bytes_;
};

}  // namespace tarnovik
