/*
 * Turns bytes from the feed into keys, asking the decoder first and waiting only when it has no
 * whole key.
 */
#include "console/browser/page_keyboard.h"

#include <utility>

namespace tarnovik {

PageKeyboard::PageKeyboard(std::unique_ptr<KeyFeed> feed, std::function<void()> bell)
    : feed_(std::move(feed)), bell_(std::move(bell)) {}

std::optional<Key> PageKeyboard::Take() {
  for (;;) {
    const DecodeStep step = decoder_.Next(bell_);
    if (step.status == DecodeStep::Status::Key) return step.key;
    std::optional<std::chrono::milliseconds> timeout;
    // Only an unfinished sequence limits the wait; once time runs out, the decoder is asked again
    // without new bytes.
    if (step.status == DecodeStep::Status::NeedMore) timeout = decoder_.WaitLeft();
    const std::string bytes = feed_->Wait(timeout);
    if (!bytes.empty()) decoder_.Push(bytes);
  }
}

void PageKeyboard::DiscardTypeAhead() {
  feed_->Discard();
  decoder_.Clear();
}

}  // namespace tarnovik
