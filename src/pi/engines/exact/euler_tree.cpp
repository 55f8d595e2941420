/*
 * Nodes create their children on first request, and Compute fills P, M and W from the leaves
 * upward, once per node. Until then the three products read as zero.
 */
#include "pi/engines/exact/euler_tree.h"

#include <bit>

namespace tarnovik::engine::exact {
EulerTreeNode::EulerTreeNode(const SeriesShape& shape, std::int64_t lo, std::int64_t hi)
    : shape_(shape), lo_(lo), hi_(hi) {
  // d >= 2^(bit_width(d) - 1) for every d of the run.
  for (std::int64_t i = lo; i < hi; ++i) lowBitsOfP_ += std::bit_width(shape.PassDivisor(i)) - 1;
}

EulerTreeNode& EulerTreeNode::Left() {
  // The midpoint must match the one in Right(), or the halves would overlap or leave a gap.
  if (!left_) left_ = std::make_unique<EulerTreeNode>(shape_, lo_, lo_ + (hi_ - lo_) / 2);
  return *left_;
}

EulerTreeNode& EulerTreeNode::Right() {
  if (!right_) right_ = std::make_unique<EulerTreeNode>(shape_, lo_ + (hi_ - lo_) / 2, hi_);
  return *right_;
}

void EulerTreeNode::Compute(Workers& workers) {
  if (computed_) return;
  if (IsLeaf()) {
    // Appending pass i, (d, m, d), to (P, M, W) gives (P d, M m, (W + M) d).
    p_ = 1;
    m_ = 1;
    w_ = 0;
    for (std::int64_t i = lo_; i < hi_; ++i) {
      const unsigned long d = shape_.PassDivisor(i);
      // W takes M before this pass's factor enters it: passes (d, m) = (3, 1), (5, 2) give W = 3,
      // then (3 + 1) * 5 = 20.
      w_ += m_;
      w_ *= d;
      p_ *= d;
      m_ *= static_cast<unsigned long>(SeriesShape::PassFactor(i));
    }
    computed_ = true;
    return;
  }
  EulerTreeNode& l = Left();
  EulerTreeNode& r = Right();
  const bool big = hi_ - lo_ >= kParallelPasses;
  workers.Invoke(big, [&] { l.Compute(workers); }, [&] { r.Compute(workers); });
  // Both tasks only read the finished children and write separate members, so they can run side by
  // side.
  workers.Invoke(big, [&] { w_ = l.W() * r.P() + l.M() * r.W(); },
      [&] {
        p_ = l.P() * r.P();
        m_ = l.M() * r.M();
      });
  computed_ = true;
}

// This node's own products stay valid, but references to its children dangle afterwards.
void EulerTreeNode::ReleaseChildren() {
  left_.reset();
  right_.reset();
}

}  // namespace tarnovik::engine::exact
