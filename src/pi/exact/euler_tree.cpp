/*
 * Builds, on demand, the products that let the chain advance a whole run of Euler passes at once.
 * For T_lo = q P + r, the run on r plus q M gives T_hi, and its sum plus q W gives the sum of the
 * terms. Nodes start with only a length bound; Compute fills them bottom-up.
 */
#include "pi/exact/euler_tree.h"

#include <bit>

namespace tarnovik {
EulerTreeNode::EulerTreeNode(const SeriesShape& shape, std::int64_t lo, std::int64_t hi)
    : shape_(shape), lo_(lo), hi_(hi) {
  // d >= 2^(bit_width(d) - 1) for every d of the run.
  for (std::int64_t i = lo; i < hi; ++i) lowBitsOfP_ += std::bit_width(shape.PassDivisor(i)) - 1;
}

EulerTreeNode& EulerTreeNode::Left() {
  if (!left_) left_ = std::make_unique<EulerTreeNode>(shape_, lo_, lo_ + (hi_ - lo_) / 2);
  return *left_;
}

EulerTreeNode& EulerTreeNode::Right() {
  if (!right_) right_ = std::make_unique<EulerTreeNode>(shape_, lo_ + (hi_ - lo_) / 2, hi_);
  return *right_;
}

void EulerTreeNode::Compute(ThreadBudget* budget) {
  if (computed_) return;
  if (IsLeaf()) {
    // Appending pass i, (d, m, d), to (P, M, W) gives (P d, M m, (W + M) d).
    mpz_set_ui(p_.get(), 1);
    mpz_set_ui(m_.get(), 1);
    mpz_set_ui(w_.get(), 0);
    for (std::int64_t i = lo_; i < hi_; ++i) {
      const std::uint64_t d = shape_.PassDivisor(i);
      // W takes M before this pass's factor enters it: divisors 5, 7 with factors 1, 2 give W = 5,
      // then (5 + 1) * 7 = 42; from T = 35 the terms are 35 + 7.
      mpz_add(w_.get(), w_.get(), m_.get());
      mpz_mul_ui(w_.get(), w_.get(), d);
      mpz_mul_ui(p_.get(), p_.get(), d);
      mpz_mul_ui(m_.get(), m_.get(), SeriesShape::PassFactor(i));
    }
    computed_ = true;
    return;
  }
  // Both children are created before the tasks start, since Left and Right create them without
  // locking.
  EulerTreeNode& l = Left();
  EulerTreeNode& r = Right();
  const bool big = hi_ - lo_ >= kParallelPasses;
  RunBoth(budget, big, [&] { l.Compute(budget); }, [&] { r.Compute(budget); });
  BigInteger t;
  RunBoth(
      budget, big,
      [&] {
        mpz_mul(w_.get(), l.W().get(), r.P().get());
        mpz_mul(t.get(), l.M().get(), r.W().get());
        mpz_add(w_.get(), w_.get(), t.get());
      },
      [&] {
        mpz_mul(p_.get(), l.P().get(), r.P().get());
        mpz_mul(m_.get(), l.M().get(), r.M().get());
      });
  computed_ = true;
}

// Invalidates references from Left and Right; this node's own products stay.
void EulerTreeNode::ReleaseChildren() {
  left_.reset();
  right_.reset();
}

}  // namespace tarnovik
