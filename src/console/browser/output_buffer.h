#pragma once
// What the program writes for the page's terminal, held between two
// threads: the program's thread writes, the page's thread takes it all when
// it is told that something is there. Writes made before the page has taken
// the last ones join them, so the page gets one piece per turn of its event
// loop however often the program writes.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tarnovik {

class OutputBuffer {
 public:
  // `ready` is called on the writer's thread when bytes come into an empty
  // buffer: the page is to take them.
  explicit OutputBuffer(std::function<void()> ready);

  void Write(std::string_view bytes);

  // Everything written since the last Take.
  std::string Take();

 private:
  std::function<void()> ready_;
  std::mutex mutex_;
  std::string bytes_;
};

}  // namespace tarnovik
