#include "bignum/operations.h"

#include "console/failure/report.h"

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
  if (sign == 1) {
    for (std::int32_t j = top; j >= start; --j) {
      std::int32_t v = a[j] + b[j];
      if (v >= kLimbBase) {
        a[j - 1] = static_cast<Limb>(a[j - 1] + 1);
        v -= kLimbBase;
      }
      a[j] = static_cast<Limb>(v);
    }
  } else {
    for (std::int32_t j = top; j >= start; --j) {
      std::int32_t v = a[j] - b[j];
      if (v < 0) {
        a[j - 1] = static_cast<Limb>(a[j - 1] - 1);
        v += kLimbBase;
      }
      a[j] = static_cast<Limb>(v);
    }
  }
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
    const std::int64_t t = static_cast<std::int64_t>(m) * a[j] + c;
    const std::int64_t limb = t % kLimbBase;
    a[j] = static_cast<Limb>(limb);
    c = (t - limb) / kLimbBase;
  }
}

}  // namespace tarnovik
