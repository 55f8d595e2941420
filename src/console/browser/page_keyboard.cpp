#include "console/browser/page_keyboard.h"

#include <algorithm>
#include <utility>

namespace tarnovik {

PageKeyboard::PageKeyboard(std::unique_ptr<KeyFeed> feed, std::function<void()> bell)
    : feed_(std::move(feed)), bell_(std::move(bell)) {}

DecodeStep PageKeyboard::Decode() {
  for (;;) {
    const bool settled = std::chrono::steady_clock::now() - lastBytes_ >= kSequenceWait;
    const DecodeStep step = decoder_.Next(settled);
    if (step.status != DecodeStep::Status::Refused) return step;
    bell_();
  }
}

std::optional<Key> PageKeyboard::Take() {
  for (;;) {
    const DecodeStep step = Decode();
    if (step.status == DecodeStep::Status::Key) return step.key;
    std::optional<std::chrono::milliseconds> timeout;
    if (step.status == DecodeStep::Status::NeedMore) {
      const auto waited = std::chrono::steady_clock::now() - lastBytes_;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(kSequenceWait - waited);
      timeout = std::max(left, std::chrono::milliseconds{1});
    }
    const std::string bytes = feed_->Wait(timeout);
    if (!bytes.empty()) {
      decoder_.Push(bytes);
      lastBytes_ = std::chrono::steady_clock::now();
    }
  }
}

void PageKeyboard::DiscardTypeAhead() {
  feed_->Discard();
  decoder_.Clear();
}

}  // namespace tarnovik
