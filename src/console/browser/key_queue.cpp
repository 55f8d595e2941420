/*
 * Guards one byte string with a mutex: Push appends and wakes the waiter, Wait sleeps until bytes
 * are there and takes them all.
 */
#include "console/browser/key_queue.h"

#include <utility>

namespace tarnovik {

void KeyQueue::Push(std::string_view bytes) {
  if (bytes.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    bytes_.append(bytes);
  }
  arrived_.notify_one();
}

std::string KeyQueue::Wait(std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock lock(mutex_);
  const auto any = [this] { return !bytes_.empty(); };
  if (timeout) {
    arrived_.wait_for(lock, *timeout, any);
  } else {
    arrived_.wait(lock, any);
  }
  // After a timeout the string is still empty, and so is the result.
  return std::exchange(bytes_, {});
}

void KeyQueue::Discard() {
  const std::lock_guard lock(mutex_);
  bytes_.clear();
}

}  // namespace tarnovik
