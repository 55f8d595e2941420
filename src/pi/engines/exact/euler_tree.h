#pragma once
// The product tree over the passes of the Euler loop, built lazily. A node
// covering the passes [lo, hi) holds, once asked for,
//   P = prod d_i,  M = prod m_i,
//   W = sum_{i in [lo,hi)} (prod_{j in [lo,i)} m_j) * (prod_{j in [i,hi)} d_j),
// and for two adjacent runs L then R:
//   P = P_L P_R,  M = M_L M_R,  W = W_L P_R + M_L W_R.
// Only nodes the chain needs are ever computed, and a subtree is released once
// the chain has passed it.

#include <gmpxx.h>

#include <cstdint>
#include <memory>

#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/tuning.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::exact {

class EulerTreeNode {
 public:
  EulerTreeNode(const SeriesShape& shape, std::int64_t lo, std::int64_t hi);

  const SeriesShape& Shape() const { return shape_; }
  std::int64_t Lo() const { return lo_; }
  std::int64_t Hi() const { return hi_; }
  bool IsLeaf() const { return hi_ - lo_ <= kTreeLeafPasses; }
  EulerTreeNode& Left();
  EulerTreeNode& Right();

  // A lower bound on the bit length of P: any x of at most this many bits is below P.
  std::uint64_t LowBitsOfP() const { return lowBitsOfP_; }

  // Computes P, M and W of this node (and of its subtree) if not yet there.
  void Compute(Workers& workers);
  const mpz_class& P() const { return p_; }
  const mpz_class& M() const { return m_; }
  const mpz_class& W() const { return w_; }

  // Drops the children and everything cached below this node.
  void ReleaseChildren();

 private:
  const SeriesShape& shape_;
  std::int64_t lo_, hi_;
  std::uint64_t lowBitsOfP_ = 0;
  bool computed_ = false;
  mpz_class p_, m_, w_;
  std::unique_ptr<EulerTreeNode> left_, right_;
};

}  // namespace tarnovik::engine::exact
