#pragma once
// A fixed-point number in base 10000: limb 1 is the integer part, limbs 2 to
// top the fraction, most significant first. Limb 0 exists but is never used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnovik {

using Limb = std::int16_t;

inline constexpr std::int32_t kLimbBase = 10000;
inline constexpr std::int32_t kMaxLimbs = 32768;

class LimbArray {
 public:
  LimbArray() = default;
  // Limbs 0 to top, all 0. Throws std::bad_alloc when memory cannot be had.
  explicit LimbArray(std::int16_t top) : limbs_(static_cast<std::size_t>(top) + 1, 0) {}

  // The highest limb index, at most 32767: TopLimb's own type.
  std::int16_t Top() const { return static_cast<std::int16_t>(limbs_.size() - 1); }
  Limb& operator[](std::int32_t j) { return limbs_[static_cast<std::size_t>(j)]; }
  Limb operator[](std::int32_t j) const { return limbs_[static_cast<std::size_t>(j)]; }
  const std::vector<Limb>& Limbs() const { return limbs_; }

 private:
  std::vector<Limb> limbs_;
};

}  // namespace tarnovik
