#pragma once
// The keyboard of the page's terminal: the bytes it sends, decoded as a
// real terminal's are. A whole sequence comes in one piece from the page, so
// the short wait that tells a lone Esc from a sequence's start rarely runs.
// Characters that code page 437 lacks are refused with the bell.

#include <functional>
#include <memory>

#include "console/browser/key_feed.h"
#include "console/model/key_source.h"
#include "console/terminal/timed_key_decoder.h"

namespace tarnovik {

class PageKeyboard final : public KeySource {
 public:
  PageKeyboard(std::unique_ptr<KeyFeed> feed, std::function<void()> bell);

  std::optional<Key> Take() override;
  void DiscardTypeAhead() override;

 private:
  std::unique_ptr<KeyFeed> feed_;
  std::function<void()> bell_;
  TimedKeyDecoder decoder_;
};

}  // namespace tarnovik
