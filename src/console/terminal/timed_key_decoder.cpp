/*
 * Timestamps each push, so that an unfinished sequence is settled by elapsed time.
 */
#include "console/terminal/timed_key_decoder.h"

#include <algorithm>

namespace tarnovik {

void TimedKeyDecoder::Push(std::string_view bytes) {
  decoder_.Push(bytes);
  lastBytes_ = std::chrono::steady_clock::now();
}

DecodeStep TimedKeyDecoder::Next(const std::function<void()>& bell) {
  for (;;) {
    const bool settled = std::chrono::steady_clock::now() - lastBytes_ >= kSequenceWait;
    const DecodeStep step = decoder_.Next(settled);
    if (step.status != DecodeStep::Status::Refused) return step;
    bell();
  }
}

std::chrono::milliseconds TimedKeyDecoder::WaitLeft() const {
  const auto waited = std::chrono::steady_clock::now() - lastBytes_;
  // Rounded up so the wait doesn't end early: 1.2 ms left gives 2. Without the floor an overdue
  // wait could reach -1, which TerminalKeys::Read takes as endless.
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(kSequenceWait - waited), std::chrono::milliseconds{1});
}

}  // namespace tarnovik
