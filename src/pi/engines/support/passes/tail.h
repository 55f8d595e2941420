#pragma once
// The last passes of the Euler loop, exactly on 128-bit words, once the term
// is small: they settle the closest comparisons of the pass count.

#include <cstdint>
#include <vector>

#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/integers/word128.h"

namespace tarnovik::engine {

// The passes from a term below 2^kTailBits on run exactly on words: the
// scan stops once y < 2^kScanStopBits, and then T_i <= y_{i+1} d_i / m_i (1 +
// delta) < 2^(kScanStopBits + kPassDivisorBits), one bit to spare.
inline constexpr int kScanStopBits = 70;
inline constexpr int kTailBits = kScanStopBits + kPassDivisorBits + 1;
static_assert(kTailBits == 91);

// From T_j < 2^kTailBits and s = startLimb.
struct PassTail {
  std::int64_t passes = 0;     // K
  std::uint64_t lastTerm = 0;  // T_K
  Word128 sum = 0;             // T_j + ... + T_{K-1}
};
// termsOut, when given, receives T_j .. T_K.
PassTail RunPassTail(const SeriesShape& shape, std::int64_t j, Word128 term, std::int32_t startLimb,
                     std::vector<Word128>* termsOut = nullptr);

}  // namespace tarnovik::engine
