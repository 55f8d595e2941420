#include "pi/engines/checked/residue_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "pi/engines/support/checks.h"
#include "pi/engines/support/probe.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/series/term_logs.h"
#include "pi/engines/support/tuning.h"
#include "pi/engines/support/parallel/multiply.h"

namespace tarnovik::engine::checked {
namespace {

constexpr int kFakeDivisorShift = 96;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
// Bits kept beyond the needed ones wherever a product is cut (Products).
constexpr std::size_t kCutGuardBits = 19;
// Bits the root's P keeps beyond its quotient's length (RootKeep,
// RootFraction): enough for the quotient to be off by less than a unit.
constexpr std::size_t kRootQuotientGuardBits = 72;

// Arrays reused from node to node by one chain of the fraction recursion:
// they only grow, and are never cleared (every use writes what it reads).
struct Scratch {
  std::vector<std::uint64_t> fractions;  // a part's, where only its losses are kept
  std::vector<mp_limb_t> product;
  std::vector<mp_limb_t> suffix, fraction;  // WordLeaf's
  std::vector<std::size_t> suffixSize;
};

// v's first n elements, grown (not cleared) to hold that many.
template <typename T>
T* Room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

struct Multiplier {
  const mpz_class& value;
  std::size_t shift = 0;  // the true multiplier is about value * 2^shift
  std::size_t keep = 0;   // when shifted: its top bits that are right
};

// f * c / 2^(e - eChild), reduced modulo 2^eChild: the child's fraction.
// Only the bits of f and c that reach the kept part of the product are
// multiplied: dropping the low sf bits of f and sh bits of c changes the
// product by less than 2^(sh + bits f) + 2^(sf + bits c) <= 2^(drop - 1).
// The operands are cut at whole limbs, which drops no more than that, and
// multiplied from their own limbs into a reused array, without copies.
//
// The multiplier may itself be cut: its value is then c * 2^cShift, lower
// than the true one by a factor of at most 1 - 2^-(cKeep + 1) (see
// Products), which lowers the product by less than 2^(bits f + bits c -
// cKeep - 1); the checks below keep that under 2^(drop - 2), so that the
// child stays within 4 units, and hold the precisions to the true length
// of c.
void Descend(const mpz_class& f, std::size_t e, const Multiplier& multiplier, std::size_t eChild, mpz_class& out,
             Scratch& scratch, Workers& workers, double threads) {
  constexpr std::size_t kLimbBits = GMP_NUMB_BITS;
  const mpz_class& c = multiplier.value;
  const std::size_t bf = BitLength(f);
  // An upper bound on the true multiplier's length.
  const std::size_t trueBits = BitLength(c) + multiplier.shift + (multiplier.shift > 0 ? 1 : 0);
  Check(e >= eChild + trueBits + 2, "residue tree multiplier beyond its precision");
  Check(multiplier.shift == 0 || multiplier.keep + e + 1 >= bf + trueBits + 2 + eChild,
        "residue tree multiplier cut too short");
  // Bits drop .. drop + eChild - 1 of f * c * 2^shift, that is from bit
  // drop - shift of f * c.
  const std::size_t drop = e - eChild - multiplier.shift;
  const std::size_t bc = BitLength(c);
  if (bf == 0 || bf + bc + 2 < drop) {
    out = 0;
    return;
  }
  const std::size_t sh = drop > bf + 2 ? drop - bf - 2 : 0;
  std::size_t sf = drop > bc + 2 ? drop - bc - 2 : 0;
  sf = std::min(sf, drop - sh);
  const std::size_t shLimbs = sh / kLimbBits, sfLimbs = sf / kLimbBits;
  const std::size_t nc = mpz_size(c.get_mpz_t()), nf = mpz_size(f.get_mpz_t());
  if (shLimbs >= nc || sfLimbs >= nf) {
    out = 0;
    return;
  }
  const mp_limb_t* cl = mpz_limbs_read(c.get_mpz_t()) + shLimbs;
  const mp_limb_t* fl = mpz_limbs_read(f.get_mpz_t()) + sfLimbs;
  const std::size_t an = nc - shLimbs, bn = nf - sfLimbs;
  mp_limb_t* product = Room(scratch.product, an + bn + 1);
  MultiplyLimbs(product, cl, an, fl, bn, workers, threads);
  product[an + bn] = 0;  // read by the shift below
  // Bits shift .. shift + eChild - 1 of the product.
  const std::size_t shift = drop - kLimbBits * (shLimbs + sfLimbs);
  const std::size_t start = shift / kLimbBits, bit = shift % kLimbBits;
  if (start >= an + bn) {
    out = 0;
    return;
  }
  const std::size_t outLimbs = (eChild + kLimbBits - 1) / kLimbBits;
  const std::size_t n = std::min(an + bn + 1 - start, outLimbs + 1);
  mp_limb_t* o = mpz_limbs_write(out.get_mpz_t(), static_cast<mp_size_t>(outLimbs + 1));
  if (bit != 0)
    mpn_rshift(o, product + start, static_cast<mp_size_t>(n), static_cast<unsigned>(bit));
  else
    std::copy_n(product + start, n, o);
  std::fill(o + std::min(n, outLimbs), o + outLimbs, mp_limb_t{0});
  const std::size_t topBits = eChild - kLimbBits * (outLimbs - 1);
  if (topBits < kLimbBits) o[outLimbs - 1] &= (mp_limb_t{1} << topBits) - 1;
  std::size_t size = outLimbs;
  while (size > 0 && o[size - 1] == 0) --size;
  mpz_limbs_finish(out.get_mpz_t(), static_cast<mp_size_t>(size));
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

// Where a part's fractions go: pass i's to data[i - first].
struct Sink {
  std::uint64_t* data;
  std::int64_t first;
  void Put(std::int64_t i, std::uint64_t fraction) const { data[static_cast<std::size_t>(i - first)] = fraction; }
};

}  // namespace

class ResidueTree {
 public:
  ResidueTree(const SeriesShape& shape, std::int64_t j, Workers& workers) : shape_(shape), j_(j), workers_(workers) {}

  struct Node {
    std::int64_t lo, hi;
    Node* left = nullptr;  // both null in a leaf
    Node* right = nullptr;
    Node* parent = nullptr;
    Join join;  // the children's products, then the two fractions of the node's own
    std::int32_t unit = -1;  // the part of the tree run on one thread that this node roots
    mpz_class f;  // the node's fraction times 2^e, from its parent
    mpz_class p, m;                    // P and M, or their top bits: P is about p * 2^pShift
    std::size_t pShift = 0, mShift = 0;
    std::size_t pKeep = 0, mKeep = 0;  // the top bits of P and M that are needed; 0: none
    std::size_t pBits = 0, mBits = 0;  // upper bounds on the bit lengths of P and M
    std::size_t e = 0;                 // precision of the node's fraction
  };

  // The threads that would wait while one of a node's two products runs:
  // the node's share of them all, halved between its products.
  double IdleThreads(const Node& node) const {
    return workers_.Threads() * static_cast<double>(node.hi - node.lo) / (2.0 * static_cast<double>(j_ + 1));
  }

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

  // The tree over passes [lo, hi), its nodes in one array in preorder: a
  // node, its left subtree, its right subtree.
  Node& BuildTree(std::int64_t lo, std::int64_t hi) {
    nodes_ = std::make_unique<Node[]>(static_cast<std::size_t>(NodeCount(lo, hi)));
    return *Build(lo, hi, nodes_.get());
  }

  static std::int64_t NodeCount(std::int64_t lo, std::int64_t hi) {
    if (hi - lo <= kResidueLeafPasses) return 1;
    const std::int64_t mid = lo + (hi - lo) / 2;
    return 1 + NodeCount(lo, mid) + NodeCount(mid, hi);
  }

  // Shape, bit bounds and precisions, bottom up; no big numbers yet.
  Node* Build(std::int64_t lo, std::int64_t hi, Node* node) {
    node->lo = lo;
    node->hi = hi;
    if (hi - lo <= kResidueLeafPasses) {
      // Pass i's multiplier is c_i = M_{lo,i} P_{i+1,hi}.
      std::size_t mPrefix = 0, need = 0;
      for (std::int64_t i = lo; i < hi; ++i) node->pBits += DivisorBits(i);
      std::size_t pSuffix = node->pBits;
      for (std::int64_t i = lo; i < hi; ++i) {
        pSuffix -= DivisorBits(i);
        // The length of c_i, at least 1 (c_i is 1 in a leaf of one pass).
        need = std::max(need, WantedBits(i) + std::max<std::size_t>(1, mPrefix + pSuffix) + 2);
        mPrefix += std::bit_width(SeriesShape::PassFactor(i));
      }
      node->mBits = mPrefix;
      node->e = need;
      return node;
    }
    const std::int64_t mid = lo + (hi - lo) / 2;
    node->left = node + 1;
    node->right = node->left + NodeCount(lo, mid);
    node->left->parent = node->right->parent = node;
    Build(lo, mid, node->left);
    Build(mid, hi, node->right);
    node->pBits = node->left->pBits + node->right->pBits;
    node->mBits = node->left->mBits + node->right->mBits;
    node->e = Precision(*node, node->right->pBits, node->left->mBits);
    return node;
  }

  // Above the leaves the bounds on the products' lengths, sums of their
  // factors' lengths, exceed the true lengths by about half a bit a factor.
  // For large nodes the lengths follow from log-gamma instead, and the
  // precisions with them, before any product is formed: the cuts planned
  // from them depend on both. (This and Plan run on one thread, and the
  // engine's only other use of log-gamma, the tail estimate, has returned
  // before the tree starts: see term_logs.h.)
  void Tighten(Node& node) {
    if (!node.left || node.hi - node.lo < kTightPasses) return;
    Tighten(*node.left);
    Tighten(*node.right);
    node.pBits = std::min(node.pBits, BitsOfLog(LogOfNodeDivisors(node.lo, node.hi)));
    node.mBits = std::min(node.mBits, BitsOfLog(LogOfFactors(node.lo, node.hi)));
    node.e = Precision(node, node.right->pBits, node.left->mBits);
  }

  // Which top bits of each product are needed. The tree multiplies by P of
  // right children and M of left children; a product needs as many bits as
  // reach its child's fraction (Descend), and as many as its parent's
  // product needs. The root needs no M, and of P only what its division
  // does; so along the right spine no M is formed.
  //
  // The bits that reach a child's fraction: f times c, cut to the child's
  // precision, where the node's fraction f is below y_lo / P and thus far
  // shorter than its precision wherever y_lo is short beside P, at the top
  // of the tree and towards its end.
  void Plan(Node& node) {
    if (!node.left) return;
    Node& left = *node.left;
    Node& right = *node.right;
    const std::size_t fBits = FractionBitsBound(node);
    // Descend's condition, with a cut multiplier's length one bit above its
    // bound, and one bit to spare.
    auto reaching = [&](std::size_t multiplierBits, std::size_t childE) {
      const std::size_t total = fBits + (multiplierBits + 1) + 2 + childE;
      return total > node.e ? total - node.e : std::size_t{1};
    };
    left.pKeep = node.pKeep;
    left.mKeep = std::max(node.mKeep, reaching(left.mBits, right.e));
    right.pKeep = std::max(node.pKeep, reaching(right.pBits, left.e));
    right.mKeep = node.mKeep;
    Plan(left);
    Plan(right);
  }

  // Products of the planned lengths, bottom up. A product is formed from
  // the top keep + kCutGuardBits bits of its factors and cut to as many:
  // each of these three cuts lowers it by a factor of at least
  // 1 - 2^-(keep + kCutGuardBits - 1). A node's keep is at least its
  // parent's, and a tree has fewer than 2^15 nodes (under 2^18 passes in
  // leaves of at least 16), so the cuts below a node lower its product by a
  // factor of at least 1 - 2^-(keep + 1).
  //
  // The products of a subtree on the calling thread.
  void Products(Node& node) {
    if (!node.left) {
      LeafProducts(node);
      return;
    }
    Products(*node.left);
    Products(*node.right);
    Refine(node);
    MultiplyP(node);
    MultiplyM(node);
    FreeFactors(node);
  }

  // The fractions multiply by P of right children and M of left children
  // only: the other two served only as factors of their parent's.
  static void FreeFactors(Node& node) {
    node.left->p = mpz_class();
    node.right->m = mpz_class();
  }

  // The same as tasks: the subtrees of large nodes side by side, and each
  // node's products as soon as both its children's are formed.
  void StartProducts(Node& node) {
    if (!node.left || !Big(node)) {
      {
        const auto span = workers_.Traced("residue tree: products of a subtree");
        Products(node);
      }
      ProductsDone(node);
      return;
    }
    node.join.Expect(2);
    Node* left = node.left;
    workers_.Spawn(true, [this, left] { StartProducts(*left); });
    StartProducts(*node.right);
  }

  // node's products are formed; its parent's follow once its other child's are.
  void ProductsDone(Node& node) {
    Node* parent = node.parent;
    if (parent == nullptr) {
      RootProductsDone(node);
      return;
    }
    if (!parent->join.Arrive()) return;
    Refine(*parent);
    parent->join.Expect(2);
    workers_.Spawn(parent->mKeep != 0, [this, parent] {
      {
        const auto span = workers_.Traced("residue tree: a node's product M");
        MultiplyM(*parent);
      }
      if (parent->join.Arrive()) ParentProductsDone(*parent);
    });
    {
      const auto span = workers_.Traced("residue tree: a node's product P");
      MultiplyP(*parent);
    }
    if (parent->join.Arrive()) ParentProductsDone(*parent);
  }

  void ParentProductsDone(Node& node) {
    FreeFactors(node);
    ProductsDone(node);
  }

  void LeafProducts(Node& node) const {
    // Room for the whole product and the limb mpz_mul_ui asks for beyond
    // it, so that the products grow without reallocating.
    mpz_realloc2(node.p.get_mpz_t(), node.pBits + GMP_NUMB_BITS);
    node.p = 1;
    for (std::int64_t i = node.lo; i < node.hi; ++i) MultiplyByDivisor(node.p, i);
    Cut(node.p, node.pShift, node.pKeep + kCutGuardBits);
    if (node.mKeep == 0) return;
    mpz_realloc2(node.m.get_mpz_t(), node.mBits + GMP_NUMB_BITS);
    node.m = 1;
    for (std::int64_t i = node.lo; i < node.hi; ++i)
      mpz_mul_ui(node.m.get_mpz_t(), node.m.get_mpz_t(), SeriesShape::PassFactor(i));
    Cut(node.m, node.mShift, node.mKeep + kCutGuardBits);
  }

  void MultiplyP(Node& node) const {
    MultiplyTops(node.p, node.pShift, *node.left, *node.right, &Node::p, &Node::pShift, node.pKeep + kCutGuardBits,
                 IdleThreads(node));
  }
  void MultiplyM(Node& node) const {
    if (node.mKeep != 0)
      MultiplyTops(node.m, node.mShift, *node.left, *node.right, &Node::m, &Node::mShift, node.mKeep + kCutGuardBits,
                   IdleThreads(node));
  }

  bool Big(const Node& node) const { return node.hi - node.lo >= kParallelPasses; }

  // out * 2^outShift: the product of the children's values, from their top
  // `bits` bits (cut at whole limbs, so at least that many), cut to `bits`.
  void MultiplyTops(mpz_class& out, std::size_t& outShift, const Node& left, const Node& right,
                    mpz_class Node::*value, std::size_t Node::*shift, std::size_t bits, double threads) const {
    const mpz_class& a = left.*value;
    const mpz_class& b = right.*value;
    auto lowLimbs = [&](const mpz_class& x) {
      const std::size_t length = BitLength(x);
      return length > bits ? (length - bits) / GMP_NUMB_BITS : 0;
    };
    const std::size_t aSkip = lowLimbs(a), bSkip = lowLimbs(b);
    Multiply(out, a, b, workers_, threads, aSkip, bSkip);
    outShift = left.*shift + right.*shift + GMP_NUMB_BITS * (aSkip + bSkip);
    Cut(out, outShift, bits);
  }

  // A node's precision again, once its children's products and precisions
  // are known, from the products' lengths instead of their bounds (a cut
  // product's true length is at most one bit more than its top bits show).
  // Leaves keep theirs; no node needs more than planned, so every cut keeps
  // enough bits.
  static void Refine(Node& node) {
    node.e = Precision(node, TrueBits(node.right->p, node.right->pShift), TrueBits(node.left->m, node.left->mShift));
  }

  // A node's precision from its children's and the lengths of what leads to
  // them, P of the right child and M of the left: e >= e' + bits(c) + 2.
  static std::size_t Precision(const Node& node, std::size_t rightPBits, std::size_t leftMBits) {
    return std::max(node.left->e + rightPBits, node.right->e + leftMBits) + 2;
  }

  static std::size_t TrueBits(const mpz_class& x, std::size_t shift) {
    return BitLength(x) + shift + (shift > 0 ? 1 : 0);
  }

  static void Cut(mpz_class& x, std::size_t& shift, std::size_t keep) {
    const std::size_t bits = BitLength(x);
    if (bits > keep) {
      mpz_tdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), bits - keep);
      shift += bits - keep;
    }
  }

  // log P over passes [lo, hi), pass J's divisor 2^96 among them.
  double LogOfNodeDivisors(std::int64_t lo, std::int64_t hi) const {
    const std::int64_t realHi = std::min(hi, j_);
    const double log = realHi > lo ? LogOfDivisors(shape_, lo, realHi) : 0;
    return hi > j_ ? log + kFakeDivisorShift * std::log(2.0) : log;
  }
  // A bound on the length of an integer of that logarithm; the slack
  // covers log-gamma's rounding, and Descend checks the lengths it relies on.
  static std::size_t BitsOfLog(double log) {
    return static_cast<std::size_t>(std::floor(log / std::log(2.0) + 1e-6)) + 1;
  }

  // A bound on the length of a node's fraction f, from f / 2^e within 4
  // units of y_lo / P when that is below 1. Descend checks it.
  std::size_t FractionBitsBound(const Node& node) const {
    if (node.hi - node.lo < kTightPasses) return node.e;
    const double bits =
        (LogOfTerm(shape_, logFirstTerm_, node.lo) - LogOfNodeDivisors(node.lo, node.hi)) / std::log(2.0) +
        static_cast<double>(node.e) + 3;
    return bits >= static_cast<double>(node.e) ? node.e : static_cast<std::size_t>(std::max(1.0, std::ceil(bits)));
  }

  void PlanCuts(Node& root, const mpz_class& firstTerm) {
    logFirstTerm_ = LogOf(firstTerm);
    root.pKeep = RootKeep(root, firstTerm);
    root.mKeep = 0;
    Plan(root);
  }

  // How many top bits of the root's P the division needs: the quotient's
  // length, which RootFraction checks, and kRootQuotientGuardBits more.
  std::size_t RootKeep(const Node& root, const mpz_class& firstTerm) const {
    const std::size_t lowBits = BitsOfLog(LogOfNodeDivisors(root.lo, root.hi)) - 2;  // P >= 2^lowBits
    const std::size_t quotientBits = BitLength(firstTerm) + (root.e > lowBits ? root.e - lowBits : 0) + 1;
    return quotientBits + kRootQuotientGuardBits;
  }

  // frac(T_0 / P) * 2^e for the root, within 4 units, from P's top bits
  // p * 2^pShift. The cuts lower P by a factor of at least 1 - 2^-(keep+1),
  // so the true quotient exceeds the one computed from the top bits by a
  // factor below 1 + 2^-keep: with keep kRootQuotientGuardBits beyond the quotient's
  // length, by less than one unit.
  mpz_class RootFraction(const Node& root, const mpz_class& firstTerm) const {
    mpz_class f;
    // floor(T_0 2^e / (p 2^pShift)); a shift beyond e divides T_0 instead.
    if (root.e >= root.pShift)
      mpz_mul_2exp(f.get_mpz_t(), firstTerm.get_mpz_t(), root.e - root.pShift);
    else
      mpz_tdiv_q_2exp(f.get_mpz_t(), firstTerm.get_mpz_t(), root.pShift - root.e);
    mpz_fdiv_q(f.get_mpz_t(), f.get_mpz_t(), root.p.get_mpz_t());
    Check(BitLength(f) + kRootQuotientGuardBits <= root.pKeep, "residue tree root quotient beyond its bound");
    mpz_fdiv_r_2exp(f.get_mpz_t(), f.get_mpz_t(), root.e);
    return f;
  }

  // f: the node's fraction times 2^node.e; the fractions of a subtree on
  // the calling thread.
  void Fractions(Node& node, const mpz_class& f, const Sink& out, Scratch& scratch) {
    if (!node.left) {
      Leaf(node, f, out, scratch);
      return;
    }
    mpz_class fl, fr;
    DescendLeft(node, f, fl, scratch);
    DescendRight(node, f, fr, scratch);
    FreeChildProducts(node);
    Fractions(*node.left, fl, out, scratch);
    Fractions(*node.right, fr, out, scratch);
  }

  // The fractions of one part, run on one thread: into the whole array, or
  // into the thread's scratch, from which the part's losses follow.
  void UnitFractions(Node& node, Scratch& scratch) {
    if (!keepLossesOnly_) {
      Fractions(node, node.f, Sink{out_->fractions.get(), 0}, scratch);
      return;
    }
    const auto passes = static_cast<std::size_t>(node.hi - node.lo);
    std::uint64_t* local = Room(scratch.fractions, passes);
    Fractions(node, node.f, Sink{local, node.lo}, scratch);
    const std::int64_t hi = std::min(node.hi, j_);  // pass J has no loss
    UnitLosses& unit = out_->units[static_cast<std::size_t>(node.unit)];
    if (hi > node.lo) unit = RunUnit(shape_, local, node.lo, hi);
  }

  void DescendLeft(const Node& node, const mpz_class& f, mpz_class& out, Scratch& scratch) const {
    const Node& right = *node.right;
    Descend(f, node.e, {right.p, right.pShift, right.pKeep}, node.left->e, out, scratch, workers_, IdleThreads(node));
  }
  void DescendRight(const Node& node, const mpz_class& f, mpz_class& out, Scratch& scratch) const {
    const Node& left = *node.left;
    Descend(f, node.e, {left.m, left.mShift, left.mKeep}, node.right->e, out, scratch, workers_, IdleThreads(node));
  }
  // The children's products served only as multipliers.
  static void FreeChildProducts(Node& node) {
    node.right->p = mpz_class();
    node.left->m = mpz_class();
  }

  // The same as tasks: a large node's two fractions side by side, then its
  // subtrees; done_ runs once the last subtree is through. Each subtree
  // run on one thread arrives at fractionsLeft_, which counts them.
  void StartFractions(Node& node) {
    if (!node.left || !Big(node)) {
      {
        const auto span = workers_.Traced("residue tree: fractions of a subtree");
        Scratch scratch;
        UnitFractions(node, scratch);
        node.f = mpz_class();
      }
      if (fractionsLeft_.Arrive()) done_();
      return;
    }
    node.join.Expect(2);
    Node* n = &node;
    workers_.Spawn(true, [this, n] {
      {
        const auto span = workers_.Traced("residue tree: a node's left fraction");
        Scratch scratch;
        DescendLeft(*n, n->f, n->left->f, scratch);
      }
      if (n->join.Arrive()) SplitFractions(*n);
    });
    {
      const auto span = workers_.Traced("residue tree: a node's right fraction");
      Scratch scratch;
      DescendRight(node, node.f, node.right->f, scratch);
    }
    if (node.join.Arrive()) SplitFractions(node);
  }

  void SplitFractions(Node& node) {
    node.f = mpz_class();
    FreeChildProducts(node);
    fractionsLeft_.Add(1);
    Node* left = node.left;
    workers_.Spawn(true, [this, left] { StartFractions(*left); });
    StartFractions(*node.right);
  }

  // The parts run on one thread each, in the order of their passes.
  void NumberUnits(Node& node, std::int32_t& next) const {
    if (!node.left || !Big(node)) {
      node.unit = next++;
      return;
    }
    NumberUnits(*node.left, next);
    NumberUnits(*node.right, next);
  }

  void KeepLossesOnly() { keepLossesOnly_ = true; }
  void WhenProductsFormed(std::function<void()> formed) { productsFormed_ = std::move(formed); }

  // The root's products are formed: its fraction, then the rest.
  void RootProductsDone(Node& root) {
    if (productsFormed_) productsFormed_();
    {
      const auto span = workers_.Traced("residue tree: the root's fraction");
      root.f = RootFraction(root, *firstTerm_);
    }
    fractionsLeft_.Expect(1);
    StartFractions(root);
  }

  // Plans the tree, starts the products, the root's fraction and the
  // fractions into out as tasks, and returns; done runs once all are
  // written.
  void Start(const mpz_class& firstTerm, ResidueFractions& out, std::function<void()> done) {
    firstTerm_ = &firstTerm;
    out_ = &out;
    done_ = std::move(done);
    Node* root;
    {
      const auto span = workers_.Traced("residue tree: its plan");
      root = &BuildTree(0, j_ + 1);
      Tighten(*root);
      PlanCuts(*root, firstTerm);
      if (keepLossesOnly_) {
        std::int32_t units = 0;
        NumberUnits(*root, units);
        out_->units.resize(static_cast<std::size_t>(units));
      }
    }
    StartProducts(*root);
  }

  void Leaf(const Node& node, const mpz_class& f, const Sink& out, Scratch& scratch) {
    if (const auto& watch = ActiveProbe().residueLeaf) watch(node.lo, node.hi);
    if (node.hi <= j_ && WordLeaf(node, f, out, scratch)) return;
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
    for (std::int64_t i = node.lo; i < node.hi; ++i) {
      mpz_mul(c.get_mpz_t(), mPrefix.get_mpz_t(), suffix[static_cast<std::size_t>(i - node.lo)].get_mpz_t());
      Descend(f, node.e, {c}, WantedBits(i), fi, scratch, workers_, 0);
      if (IsFake(i))
        out_->lastTermTimes2To34 = ToWord128(fi);
      else
        out.Put(i, LowUint64(fi));
      mpz_mul_ui(mPrefix.get_mpz_t(), mPrefix.get_mpz_t(), SeriesShape::PassFactor(i));
    }
  }

  // The same for a leaf of real passes, pass by pass on limb arrays. With
  // V_i = frac(y_i / P_{i,hi}), V_{i+1} = frac(m_i V_i) and frac(y_i / d_i) =
  // frac(V_i P_{i+1,hi}): the fraction is multiplied by one word a pass, and
  // of its product with the suffix P_{i+1,hi} only the columns that reach
  // bits e-62 .. e-1 are summed. The columns more than two limbs below those
  // add less than 2^(e-62) together, so leaving them out lowers the value by
  // at most one unit: within three of the true fraction. False when f does
  // not fit e bits.
  bool WordLeaf(const Node& node, const mpz_class& f, const Sink& out, Scratch& scratch) const {
    constexpr std::size_t kLimbBits = GMP_NUMB_BITS;
    const std::size_t passes = static_cast<std::size_t>(node.hi - node.lo);
    const std::size_t e = node.e;
    const std::size_t n = (e + kLimbBits - 1) / kLimbBits;
    const std::size_t nf = mpz_size(f.get_mpz_t());
    if (nf > n) return false;
    // Suffix products P_{k+1,hi}, from the last pass down, one row each.
    const std::size_t stride = (node.pBits + kLimbBits - 1) / kLimbBits + 1;
    mp_limb_t* suffix = Room(scratch.suffix, passes * stride);
    std::size_t* size = Room(scratch.suffixSize, passes);
    suffix[(passes - 1) * stride] = 1;
    size[passes - 1] = 1;
    for (std::size_t k = passes - 1; k > 0; --k) {
      const mp_limb_t* from = suffix + k * stride;
      mp_limb_t* to = suffix + (k - 1) * stride;
      const std::size_t ns = size[k];
      to[ns] = mpn_mul_1(to, from, static_cast<mp_size_t>(ns),
                         shape_.PassDivisor(node.lo + static_cast<std::int64_t>(k)));
      size[k - 1] = ns + (to[ns] != 0 ? 1 : 0);
    }
    mp_limb_t* v = Room(scratch.fraction, n);
    std::fill(std::copy_n(mpz_limbs_read(f.get_mpz_t()), nf, v), v + n, mp_limb_t{0});
    const std::size_t topBits = e - kLimbBits * (n - 1);
    const mp_limb_t topMask = topBits == kLimbBits ? ~mp_limb_t{0} : (mp_limb_t{1} << topBits) - 1;
    const std::size_t low = e - kFractionBits;  // first bit taken
    const std::size_t wLow = low / kLimbBits, wHigh = (e - 1) / kLimbBits;
    const std::size_t w0 = wLow >= 2 ? wLow - 2 : 0;
    constexpr std::size_t kTakenLimbs = (kFractionBits + kLimbBits - 1) / kLimbBits + 1;
    constexpr Word128 limbMask = (static_cast<Word128>(1) << kLimbBits) - 1;
    // A limb's product in twice its width: with 32-bit limbs a 64-bit
    // multiply, not a call for a 128-bit one.
    using DoubleLimb = std::conditional_t<kLimbBits <= 32, std::uint64_t, Word128>;
    for (std::size_t k = 0; k < passes; ++k) {
      const mp_limb_t* s = suffix + k * stride;
      const std::size_t ns = size[k];
      // Columns w0 .. wHigh of v * s, carried upwards: a column's sum is
      // acc + over 2^128, carry what the columns below pass up to it.
      Word128 carry = 0;
      mp_limb_t taken[kTakenLimbs] = {};
      for (std::size_t col = w0; col <= wHigh; ++col) {
        Word128 acc = 0;
        std::uint64_t over = 0;
        const std::size_t aFirst = col >= ns ? col - ns + 1 : 0;
        const std::size_t aLast = std::min(col, n - 1);
        for (std::size_t a = aFirst; a <= aLast; ++a) {
          const Word128 p = static_cast<DoubleLimb>(v[a]) * s[col - a];
          acc += p;
          over += acc < p;
        }
        const Word128 sumLow = (acc & limbMask) + (carry & limbMask);
        carry = (acc >> kLimbBits) + (carry >> kLimbBits) + (sumLow >> kLimbBits) +
                (static_cast<Word128>(over) << (128 - kLimbBits));
        if (col >= wLow) taken[col - wLow] = static_cast<mp_limb_t>(sumLow);
      }
      out.Put(node.lo + static_cast<std::int64_t>(k), FractionBitsAt(taken, low - kLimbBits * wLow));
      if (k + 1 < passes) {
        mpn_mul_1(v, v, static_cast<mp_size_t>(n),
                  SeriesShape::PassFactor(node.lo + static_cast<std::int64_t>(k)));
        v[n - 1] &= topMask;
      }
    }
    return true;
  }

 private:
  const SeriesShape& shape_;
  std::int64_t j_;
  Workers& workers_;
  double logFirstTerm_ = 0;
  std::unique_ptr<Node[]> nodes_;
  // While the tasks run:
  const mpz_class* firstTerm_ = nullptr;
  ResidueFractions* out_ = nullptr;
  std::function<void()> done_;
  Join fractionsLeft_;
  bool keepLossesOnly_ = false;
  std::function<void()> productsFormed_;
};

ResidueTreeWork::ResidueTreeWork(const SeriesShape& shape, const mpz_class& firstTerm, std::int64_t j,
                                 Workers& workers)
    : firstTerm_(firstTerm), tree_(std::make_unique<ResidueTree>(shape, j, workers)) {
  out_.count = static_cast<std::size_t>(j);
  out_.fractions.reset(new std::uint64_t[out_.count]);  // default-initialized: not zeroed
}

ResidueTreeWork::~ResidueTreeWork() = default;

void ResidueTreeWork::WhenProductsFormed(std::function<void()> formed) {
  tree_->WhenProductsFormed(std::move(formed));
}

void ResidueTreeWork::KeepLossesOnly() {
  out_.fractions.reset();
  tree_->KeepLossesOnly();
}

void ResidueTreeWork::Start(std::function<void()> done) { tree_->Start(firstTerm_, out_, std::move(done)); }

ResidueFractions ComputeResidueFractions(const SeriesShape& shape, const mpz_class& firstTerm, std::int64_t j,
                                         Workers& workers) {
  ResidueTreeWork work(shape, firstTerm, j, workers);
  workers.Run([&] { work.Start([] {}); });
  return std::move(work.Result());
}

}  // namespace tarnovik::engine::checked
