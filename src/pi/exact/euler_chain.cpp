#include "pi/exact/euler_chain.h"

#include <algorithm>
#include <stdexcept>

namespace tarnovik {
namespace {

// Passes [lo, hi) one by one, adding each term into sum first.
void IteratePasses(const SeriesShape& shape, mpz_ptr x, mpz_ptr sum, std::int64_t lo, std::int64_t hi) {
  for (std::int64_t i = lo; i < hi; ++i) {
    mpz_add(sum, sum, x);
    mpz_fdiv_q_ui(x, x, shape.PassDivisor(i));
    mpz_mul_ui(x, x, SeriesShape::PassFactor(i));
  }
}

class Chain {
 public:
  Chain(const SeriesShape& shape, ThreadBudget* budget) : shape_(shape), budget_(budget) {}

  // Advances x (T_lo of node) to T_hi of node and adds the node's terms into sum.
  void Node(EulerTreeNode& node, BigInteger& x, BigInteger& sum) {
    if (node.IsLeaf() || mpz_sgn(x.get()) == 0) {
      IteratePasses(shape_, x.get(), sum.get(), node.Lo(), node.Hi());
      return;
    }
    EulerTreeNode& left = node.Left();
    EulerTreeNode& right = node.Right();
    if (x.Bits() <= left.LowBitsOfP()) {
      // x < P_L: q is 0 and the left half runs on x itself.
      Node(left, x, sum);
    } else {
      left.Compute(budget_);
      const std::size_t bits = x.Bits();
      BigInteger q;
      mpz_fdiv_qr(q.get(), x.get(), x.get(), left.P().get());
      BigInteger leftSum;
      // While the left half runs on the remainder, the tree that the right
      // half needs next is built beside it. T only shrinks, so a right half
      // whose left part has a P longer than x will not need it.
      RunBoth(
          budget_, node.Hi() - node.Lo() >= kParallelPasses && bits > kParallelChainBits, [&] { Node(left, x, leftSum); },
          [&] {
            if (!right.IsLeaf() && right.Left().LowBitsOfP() < bits) right.Left().Compute(budget_);
          });
      mpz_addmul(x.get(), q.get(), left.M().get());
      mpz_addmul(sum.get(), q.get(), left.W().get());
      mpz_add(sum.get(), sum.get(), leftSum.get());
    }
    Node(right, x, sum);
    node.ReleaseChildren();
  }

  // The part [lo, hi) of node's run, as whole nodes from left to right.
  void Range(EulerTreeNode& node, BigInteger& x, BigInteger& sum, std::int64_t lo, std::int64_t hi) {
    if (lo >= hi) return;
    if (lo <= node.Lo() && node.Hi() <= hi) {
      Node(node, x, sum);
      return;
    }
    if (node.IsLeaf()) {
      IteratePasses(shape_, x.get(), sum.get(), std::max(lo, node.Lo()), std::min(hi, node.Hi()));
      return;
    }
    EulerTreeNode& left = node.Left();
    if (lo < left.Hi()) Range(left, x, sum, lo, hi);
    if (hi > left.Hi()) Range(node.Right(), x, sum, lo, hi);
  }

 private:
  const SeriesShape& shape_;
  ThreadBudget* budget_;
};

}  // namespace

ChainResult RunChain(EulerTreeNode& root, const BigInteger& x, std::int64_t lo, std::int64_t hi,
                     ThreadBudget* budget) {
  if (lo < root.Lo() || hi > root.Hi()) throw std::logic_error("chain outside its tree");
  ChainResult result{x, BigInteger()};
  Chain chain(root.Shape(), budget);
  chain.Range(root, result.last, result.sum, lo, hi);
  return result;
}

ChainResult RunChainDirectly(const SeriesShape& shape, const BigInteger& x, std::int64_t lo,
                             std::int64_t hi) {
  ChainResult result{x, BigInteger()};
  IteratePasses(shape, result.last.get(), result.sum.get(), lo, hi);
  return result;
}

}  // namespace tarnovik
