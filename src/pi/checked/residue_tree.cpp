#include "pi/checked/residue_tree.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "pi/common/integers.h"
#include "pi/common/thresholds.h"

namespace tarnovik::engine {
namespace {

constexpr int kFakeDivisorShift = 96;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

// f * c / 2^(e - eChild), reduced modulo 2^eChild: the child's fraction.
// Only the bits of f and c that reach the kept part of the product are
// multiplied: dropping the low sf bits of f and sh bits of c changes the
// product by less than 2^(sh + bits f) + 2^(sf + bits c) <= 2^(drop - 1).
struct Scratch {
  mpz_class a, b;
};

void Descend(const mpz_class& f, std::size_t e, const mpz_class& c, std::size_t eChild, mpz_class& out,
             Scratch& scratch) {
  const std::size_t drop = e - eChild;
  const std::size_t bf = BitLength(f), bc = BitLength(c);
  if (bf == 0 || bf + bc + 2 < drop) {
    out = 0;
    return;
  }
  const std::size_t sh = drop > bf + 2 ? drop - bf - 2 : 0;
  std::size_t sf = drop > bc + 2 ? drop - bc - 2 : 0;
  sf = std::min(sf, drop - sh);
  mpz_tdiv_q_2exp(scratch.a.get_mpz_t(), c.get_mpz_t(), sh);
  mpz_tdiv_q_2exp(scratch.b.get_mpz_t(), f.get_mpz_t(), sf);
  mpz_mul(out.get_mpz_t(), scratch.a.get_mpz_t(), scratch.b.get_mpz_t());
  mpz_tdiv_q_2exp(out.get_mpz_t(), out.get_mpz_t(), drop - sh - sf);
  mpz_fdiv_r_2exp(out.get_mpz_t(), out.get_mpz_t(), eChild);
}

// Bits low .. low + 61 of the number in the limbs p, whatever the limb width.
std::uint64_t FractionBitsAt(const mp_limb_t* p, std::size_t low) {
  std::size_t limb = low / GMP_NUMB_BITS;
  const auto bit = static_cast<int>(low % GMP_NUMB_BITS);
  std::uint64_t value = static_cast<std::uint64_t>(p[limb]) >> bit;
  for (int have = GMP_NUMB_BITS - bit; have < kFractionBits; have += GMP_NUMB_BITS)
    value |= static_cast<std::uint64_t>(p[++limb]) << have;
  return value & kFractionMask;
}

class Tree {
 public:
  using LeafHook = std::function<void(std::int64_t, std::int64_t)>;
  Tree(const SeriesShape& shape, std::int64_t j, Workers& workers, const LeafHook& onLeaf)
      : shape_(shape), j_(j), workers_(workers), onLeaf_(onLeaf) {}

  struct Node {
    std::int64_t lo, hi;
    std::unique_ptr<Node> left, right;
    mpz_class p, m;
    std::size_t pShift = 0;            // along the left spine P is p * 2^pShift, cut
    std::size_t pBits = 0, mBits = 0;  // upper bounds on the bit lengths
    std::size_t e = 0;                 // precision of the node's fraction
  };

  bool IsFake(std::int64_t i) const { return i == j_; }
  std::size_t DivisorBits(std::int64_t i) const {
    return IsFake(i) ? kFakeDivisorShift + 1 : std::bit_width(shape_.PassDivisor(i));
  }
  void MultiplyByDivisor(mpz_class& x, std::int64_t i) const {
    if (IsFake(i))
      mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), kFakeDivisorShift);
    else
      mpz_mul_ui(x.get_mpz_t(), x.get_mpz_t(), shape_.PassDivisor(i));
  }
  std::size_t WantedBits(std::int64_t i) const {
    return IsFake(i) ? kFakeDivisorShift + kLastTermBits : kFractionBits;
  }

  // Shape, bit bounds and precisions, bottom up; no big numbers yet.
  std::unique_ptr<Node> Build(std::int64_t lo, std::int64_t hi) {
    auto node = std::make_unique<Node>();
    node->lo = lo;
    node->hi = hi;
    if (hi - lo <= kTreeLeafPasses) {
      // Pass i's multiplier is c_i = M_{lo,i} P_{i+1,hi}.
      std::size_t mPrefix = 0, need = 0;
      for (std::int64_t i = lo; i < hi; ++i) node->pBits += DivisorBits(i);
      std::size_t pSuffix = node->pBits;
      for (std::int64_t i = lo; i < hi; ++i) {
        pSuffix -= DivisorBits(i);
        need = std::max(need, WantedBits(i) + mPrefix + pSuffix + 2);
        mPrefix += std::bit_width(SeriesShape::PassFactor(i));
      }
      node->mBits = mPrefix;
      node->e = need;
      return node;
    }
    const std::int64_t mid = lo + (hi - lo) / 2;
    node->left = Build(lo, mid);
    node->right = Build(mid, hi);
    node->pBits = node->left->pBits + node->right->pBits;
    node->mBits = node->left->mBits + node->right->mBits;
    node->e = std::max(node->left->e + node->right->pBits, node->right->e + node->left->mBits) + 2;
    return node;
  }

  // The remainder tree multiplies by P of right children and M of left
  // children only. A node's P is thus needed when it is a right child or its
  // parent's P is needed, its M when it is a left child or its parent's M is.
  // Along the left spine, root included, neither is needed exactly; there P
  // is kept to its top keep bits only, for the root's division, and formed
  // here, beside the rest of the tree, rather than after it.
  void Products(Node& node, bool needP, bool needM, std::size_t keep) {
    if (!node.left) {
      node.p = 1;
      node.m = 1;
      for (std::int64_t i = node.lo; i < node.hi; ++i) {
        MultiplyByDivisor(node.p, i);
        mpz_mul_ui(node.m.get_mpz_t(), node.m.get_mpz_t(), SeriesShape::PassFactor(i));
      }
      if (!needP) Cut(node.p, node.pShift, keep);
      return;
    }
    const bool big = node.hi - node.lo >= kParallelPasses;
    workers_.Invoke(big, [&] { Products(*node.left, needP, true, keep); },
        [&] { Products(*node.right, true, needM, keep); });
    workers_.Invoke(big,
        [&] {
          if (needP) {
            node.p = node.left->p * node.right->p;
          } else {
            mpz_class right = node.right->p;
            std::size_t rightShift = 0;
            Cut(right, rightShift, keep);
            node.p = node.left->p * right;
            node.pShift = node.left->pShift + rightShift;
            Cut(node.p, node.pShift, keep);
          }
        },
        [&] {
          if (needM) node.m = node.left->m * node.right->m;
        });
  }

  static void Cut(mpz_class& x, std::size_t& shift, std::size_t keep) {
    const std::size_t bits = BitLength(x);
    if (bits > keep) {
      mpz_tdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), bits - keep);
      shift += bits - keep;
    }
  }

  // How many top bits of the root's P the division needs: the quotient's
  // length and 72 more.
  std::size_t RootKeep(const Node& root, const mpz_class& firstTerm) const {
    std::size_t lowBits = 0;  // P >= 2^lowBits
    for (std::int64_t i = root.lo; i < root.hi; ++i) lowBits += DivisorBits(i) - 1;
    const std::size_t quotientBits = BitLength(firstTerm) + (root.e > lowBits ? root.e - lowBits : 0) + 1;
    return quotientBits + 72;
  }

  // frac(T_0 / P) * 2^e for the root, within 4 units, from P's top bits
  // p * 2^pShift. Each cut lowers P by a factor of at least 1 - 2^-(keep-1),
  // and there are fewer than 64 of them (two a level), so the true quotient
  // exceeds the one computed from the top bits by a factor below
  // 1 + 2^-(keep-8): with keep 72 bits beyond the quotient's length, by less
  // than one unit.
  mpz_class RootFraction(const Node& root, const mpz_class& firstTerm) const {
    mpz_class f;
    // floor(T_0 2^e / (p 2^pShift)); a shift beyond e divides T_0 instead.
    if (root.e >= root.pShift)
      mpz_mul_2exp(f.get_mpz_t(), firstTerm.get_mpz_t(), root.e - root.pShift);
    else
      mpz_tdiv_q_2exp(f.get_mpz_t(), firstTerm.get_mpz_t(), root.pShift - root.e);
    mpz_fdiv_q(f.get_mpz_t(), f.get_mpz_t(), root.p.get_mpz_t());
    mpz_fdiv_r_2exp(f.get_mpz_t(), f.get_mpz_t(), root.e);
    return f;
  }

  // f: the node's fraction times 2^node.e.
  void Fractions(Node& node, const mpz_class& f, ResidueFractions& out) {
    if (!node.left) {
      Leaf(node, f, out);
      return;
    }
    mpz_class fl, fr;
    Scratch sl, sr;
    const bool big = node.hi - node.lo >= kParallelPasses;
    workers_.Invoke(big, [&] { Descend(f, node.e, node.right->p, node.left->e, fl, sl); },
        [&] { Descend(f, node.e, node.left->m, node.right->e, fr, sr); });
    // The children's own products served only as multipliers here.
    for (Node* child : {node.left.get(), node.right.get()}) {
      child->p = mpz_class();
      child->m = mpz_class();
    }
    workers_.Invoke(big, [&] { Fractions(*node.left, fl, out); }, [&] { Fractions(*node.right, fr, out); });
    node.left.reset();
    node.right.reset();
  }

  void Leaf(const Node& node, const mpz_class& f, ResidueFractions& out) {
    if (onLeaf_) onLeaf_(node.lo, node.hi);
    if (node.hi <= j_ && WordLeaf(node, f, out)) return;
    // Suffix products P_{i+1,hi}, then c_i = M_{lo,i} P_{i+1,hi} in order;
    // the temporaries are reused from pass to pass.
    const auto passes = static_cast<std::size_t>(node.hi - node.lo);
    std::vector<mpz_class> suffix(passes);
    suffix[passes - 1] = 1;
    for (std::size_t k = passes - 1; k > 0; --k) {
      suffix[k - 1] = suffix[k];
      MultiplyByDivisor(suffix[k - 1], node.lo + static_cast<std::int64_t>(k));
    }
    mpz_class mPrefix(1), c, fi;
    Scratch scratch;
    for (std::int64_t i = node.lo; i < node.hi; ++i) {
      mpz_mul(c.get_mpz_t(), mPrefix.get_mpz_t(), suffix[static_cast<std::size_t>(i - node.lo)].get_mpz_t());
      Descend(f, node.e, c, WantedBits(i), fi, scratch);
      if (IsFake(i))
        out.lastTermTimes2To34 = ToWord128(fi);
      else
        out.fractions[static_cast<std::size_t>(i)] = LowUint64(fi);
      mpz_mul_ui(mPrefix.get_mpz_t(), mPrefix.get_mpz_t(), SeriesShape::PassFactor(i));
    }
  }

  // The same for a leaf of real passes, on limb arrays on the stack: the
  // product c_i f is formed exactly and its bits e-62 .. e-1 taken, which is
  // floor(frac(c_i F) 2^62), one unit closer than Descend's cut. False when
  // the numbers are too long for the arrays. The arrays are sized in bits, so
  // that they hold the same numbers whatever the limb width.
  bool WordLeaf(const Node& node, const mpz_class& f, ResidueFractions& out) const {
    constexpr std::size_t kFactorLimbs = 768 / GMP_NUMB_BITS, kFractionLimbs = 1024 / GMP_NUMB_BITS;
    constexpr std::size_t kProductLimbs = kFractionLimbs + 2 * kFactorLimbs + 1;
    const std::size_t passes = static_cast<std::size_t>(node.hi - node.lo);
    const std::size_t nf = mpz_size(f.get_mpz_t());
    if (passes > kTreeLeafPasses || nf > kFractionLimbs || node.e + GMP_NUMB_BITS > kProductLimbs * GMP_NUMB_BITS)
      return false;
    mp_limb_t suffix[kTreeLeafPasses][kFactorLimbs];
    std::size_t suffixSize[kTreeLeafPasses];
    suffix[passes - 1][0] = 1;
    suffixSize[passes - 1] = 1;
    for (std::size_t k = passes - 1; k > 0; --k) {
      const std::size_t n = suffixSize[k];
      if (n + 1 > kFactorLimbs) return false;
      const mp_limb_t carry = mpn_mul_1(suffix[k - 1], suffix[k], static_cast<mp_size_t>(n),
                                        shape_.PassDivisor(node.lo + static_cast<std::int64_t>(k)));
      suffix[k - 1][n] = carry;
      suffixSize[k - 1] = n + (carry != 0 ? 1 : 0);
    }
    mp_limb_t prefix[kFactorLimbs] = {1};
    std::size_t prefixSize = 1;
    mp_limb_t c[2 * kFactorLimbs];
    mp_limb_t product[kProductLimbs];
    const mp_limb_t* fl = mpz_limbs_read(f.get_mpz_t());
    const std::size_t low = node.e - kFractionBits;  // first bit taken
    for (std::int64_t i = node.lo; i < node.hi; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - node.lo);
      std::fill(std::begin(product), std::end(product), 0);
      if (nf != 0) {
        // c = prefix * suffix, then product = c * f, larger operand first.
        std::size_t nc = prefixSize + suffixSize[k];
        if (prefixSize >= suffixSize[k])
          mpn_mul(c, prefix, static_cast<mp_size_t>(prefixSize), suffix[k], static_cast<mp_size_t>(suffixSize[k]));
        else
          mpn_mul(c, suffix[k], static_cast<mp_size_t>(suffixSize[k]), prefix, static_cast<mp_size_t>(prefixSize));
        while (nc > 1 && c[nc - 1] == 0) --nc;
        if (nf >= nc)
          mpn_mul(product, fl, static_cast<mp_size_t>(nf), c, static_cast<mp_size_t>(nc));
        else
          mpn_mul(product, c, static_cast<mp_size_t>(nc), fl, static_cast<mp_size_t>(nf));
      }
      out.fractions[k + static_cast<std::size_t>(node.lo)] = FractionBitsAt(product, low);
      if (prefixSize + 1 > kFactorLimbs) return false;
      const mp_limb_t carry =
          mpn_mul_1(prefix, prefix, static_cast<mp_size_t>(prefixSize), SeriesShape::PassFactor(i));
      prefix[prefixSize] = carry;
      if (carry != 0) ++prefixSize;
    }
    return true;
  }

 private:
  const SeriesShape& shape_;
  std::int64_t j_;
  Workers& workers_;
  const LeafHook& onLeaf_;
};

}  // namespace

ResidueFractions ComputeResidueFractions(const SeriesShape& shape, const mpz_class& firstTerm, std::int64_t j,
                                         Workers& workers,
                                         const std::function<void(std::int64_t, std::int64_t)>& onLeaf) {
  ResidueFractions out;
  out.fractions.resize(static_cast<std::size_t>(j));
  Tree tree(shape, j, workers, onLeaf);
  std::unique_ptr<Tree::Node> root = tree.Build(0, j + 1);
  tree.Products(*root, false, false, tree.RootKeep(*root, firstTerm));
  const mpz_class f = tree.RootFraction(*root, firstTerm);
  tree.Fractions(*root, f, out);
  return out;
}

}  // namespace tarnovik::engine
