#include "bignum/operations.h"

#include "failure/report.h"

namespace tarnovik {

void Reciprocal(LimbArray& a, std::int32_t top, std::int32_t d) {
  if (top < 2) return;
  if (d == 0) ReportFailure(FailureSite::ReciprocalByZero);
  std::int64_t r = 1;
  for (std::int32_t j = 2; j <= top; ++j) {
    const std::int64_t t = r * kLimbBase;
    const std::int64_t q = t / d;
    a[j] = static_cast<Limb>(q);
    r = t - q * d;
  }
}

void AddSub(LimbArray& a, const LimbArray& b, std::int32_t top, std::int32_t sign,
            std::int32_t start) {
  // The carry into the next limb is held in a register until that limb is
  // done, with the limb's 16-bit wrap kept: the same limbs as adding it into
  // the limb at once, without a store and a load, and a branch, between one
  // limb and the next.
  std::int32_t carry = 0;
  if (sign == 1) {
    for (std::int32_t j = top; j >= start; --j) {
      const std::int32_t v = static_cast<Limb>(a[j] + carry) + b[j];
      carry = v >= kLimbBase ? 1 : 0;
      a[j] = static_cast<Limb>(v - carry * kLimbBase);
    }
  } else {
    for (std::int32_t j = top; j >= start; --j) {
      const std::int32_t v = static_cast<Limb>(a[j] + carry) - b[j];
      carry = v < 0 ? -1 : 0;
      a[j] = static_cast<Limb>(v - carry * kLimbBase);
    }
  }
  if (carry != 0) a[start - 1] = static_cast<Limb>(a[start - 1] + carry);
}

void DivideLong(LimbArray& a, std::int32_t top, std::int32_t d, std::int32_t start) {
  if (top < start) return;
  if (d == 0) ReportFailure(FailureSite::DivideLongByZero);
  std::int64_t r = 0;
  for (std::int32_t j = start; j <= top; ++j) {
    const std::int64_t t = a[j] + r * kLimbBase;
    const std::int64_t q = t / d;
    a[j] = static_cast<Limb>(q);
    r = t - q * d;
  }
}

void MultiplyLong(LimbArray& a, std::int32_t top, std::int32_t m, std::int32_t start) {
  std::int64_t c = 0;
  for (std::int32_t j = top; j >= start; --j) {
    // c = (t - t % 10000) / 10000 is t / 10000, both truncating: one
    // division instead of a second one that waits for the first.
    const std::int64_t t = static_cast<std::int64_t>(m) * a[j] + c;
    c = t / kLimbBase;
    a[j] = static_cast<Limb>(t - c * kLimbBase);
  }
}

}  // namespace tarnovik
