/*
 * Collects bytes under a mutex and signals only for the write that finds the buffer empty.
 */
#include "console/browser/output_buffer.h"

#include <utility>

namespace tarnovik {

OutputBuffer::OutputBuffer(std::function<void()> ready) : ready_(std::move(ready)) {}

void OutputBuffer::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  bool wasEmpty;
  {
    const std::lock_guard lock(mutex_);
    wasEmpty = bytes_.empty();
    bytes_.append(bytes);
  }
  // Called with the lock released, so a callback may call Take itself.
  if (wasEmpty) ready_();
}

std::string OutputBuffer::Take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(bytes_, {});
}

}  // namespace tarnovik
