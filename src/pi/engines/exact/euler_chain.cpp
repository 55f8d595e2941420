#include "pi/engines/exact/euler_chain.h"

#include <algorithm>

#include "pi/engines/support/checks.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine::exact {
namespace {

// Passes [lo, hi) one by one, adding each term into sum first.
void IteratePasses(const SeriesShape& shape, mpz_class& x, mpz_class& sum, std::int64_t lo, std::int64_t hi) {
  for (std::int64_t i = lo; i < hi; ++i) {
    sum += x;
    mpz_fdiv_q_ui(x.get_mpz_t(), x.get_mpz_t(), shape.PassDivisor(i));
    mpz_mul_ui(x.get_mpz_t(), x.get_mpz_t(), SeriesShape::PassFactor(i));
  }
}

class Chain {
 public:
  Chain(const SeriesShape& shape, Workers& workers) : shape_(shape), workers_(workers) {}

  // Advances x (T_lo of node) to T_hi of node and adds the node's terms into sum.
  void Node(EulerTreeNode& node, mpz_class& x, mpz_class& sum) {
    if (node.IsLeaf() || sgn(x) == 0) {
      IteratePasses(shape_, x, sum, node.Lo(), node.Hi());
      return;
    }
    EulerTreeNode& left = node.Left();
    EulerTreeNode& right = node.Right();
    const std::size_t bits = BitLength(x);
    if (bits <= left.LowBitsOfP()) {
      // x < P_L: q is 0 and the left half runs on x itself.
      Node(left, x, sum);
    } else {
      left.Compute(workers_);
      mpz_class q;
      mpz_fdiv_qr(q.get_mpz_t(), x.get_mpz_t(), x.get_mpz_t(), left.P().get_mpz_t());
      mpz_class leftSum;
      // While the left half runs on the remainder, the tree that the right
      // half needs next is built beside it. T only shrinks, so a right half
      // whose left part has a P longer than x will not need it.
      workers_.Invoke(node.Hi() - node.Lo() >= kParallelPasses && bits > kParallelChainBits,
          [&] { Node(left, x, leftSum); },
          [&] {
            if (!right.IsLeaf() && right.Left().LowBitsOfP() < bits) right.Left().Compute(workers_);
          });
      mpz_addmul(x.get_mpz_t(), q.get_mpz_t(), left.M().get_mpz_t());
      mpz_addmul(sum.get_mpz_t(), q.get_mpz_t(), left.W().get_mpz_t());
      sum += leftSum;
    }
    Node(right, x, sum);
    node.ReleaseChildren();
  }

  // The part [lo, hi) of node's run, as whole nodes from left to right.
  void Range(EulerTreeNode& node, mpz_class& x, mpz_class& sum, std::int64_t lo, std::int64_t hi) {
    if (lo >= hi) return;
    if (lo <= node.Lo() && node.Hi() <= hi) {
      Node(node, x, sum);
      return;
    }
    if (node.IsLeaf()) {
      IteratePasses(shape_, x, sum, std::max(lo, node.Lo()), std::min(hi, node.Hi()));
      return;
    }
    EulerTreeNode& left = node.Left();
    if (lo < left.Hi()) Range(left, x, sum, lo, hi);
    if (hi > left.Hi()) Range(node.Right(), x, sum, lo, hi);
  }

 private:
  const SeriesShape& shape_;
  Workers& workers_;
};

}  // namespace

ChainResult RunChain(EulerTreeNode& root, const mpz_class& x, std::int64_t lo, std::int64_t hi,
                     Workers& workers) {
  Check(lo >= root.Lo() && hi <= root.Hi(), "chain outside its tree");
  ChainResult result{x, mpz_class()};
  Chain chain(root.Shape(), workers);
  chain.Range(root, result.last, result.sum, lo, hi);
  return result;
}

}  // namespace tarnovik::engine::exact
