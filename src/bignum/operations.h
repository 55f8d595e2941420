#pragma once
// The four in-place operations on a LimbArray. Each works on the limbs start
// to top (start is 2 for Reciprocal) and leaves every other limb alone, with
// one exception: AddSub passes its last carry or borrow into limb start - 1
// and does not bring that limb back into 0..9999. An empty range changes
// nothing. Working values are 64 bits wide, so no divisor or factor up to
// 2^31 - 1 makes an intermediate wrap.

#include <cstdint>

#include "bignum/limb_array.h"

namespace tarnovik {

// Limbs 2 to top of a become 1/d, cut off after limb top.
void Reciprocal(LimbArray& a, std::int32_t top, std::int32_t d);

// Sign 1 adds limbs start to top of b into a; any other sign subtracts them.
// b is another array than a: it is only read.
void AddSub(LimbArray& a, const LimbArray& b, std::int32_t top, std::int32_t sign,
            std::int32_t start);

// The number in limbs start to top of a becomes its quotient by d, truncated.
void DivideLong(LimbArray& a, std::int32_t top, std::int32_t d, std::int32_t start);

// The number in limbs start to top of a becomes its product with m; the carry
// out of limb start is dropped.
void MultiplyLong(LimbArray& a, std::int32_t top, std::int32_t m, std::int32_t start);

}  // namespace tarnovik
