#pragma once
// Fractions frac(y_i / d_i) for every pass i < J of the Euler loop, and
// y_J itself, all at once, by a scaled remainder tree.
//
// With y_i = T_0 * prod_{j<i} m_j / d_j (the term without floors), give a node
// covering passes [lo, hi) the value V = y_lo / P, P the product of its
// divisors. Its halves L = [lo, mid) and R = [mid, hi) have
//   V_L = y_lo / P_L = V * P_R,    V_R = y_mid / P_R = V * M_L,
// and since P_R and M_L are integers, frac(V_L) = frac(P_R frac(V)) and
// frac(V_R) = frac(M_L frac(V)): each node's fraction comes from its
// parent's by one multiplication and a cut, no division. A single pass i has
// V = y_i / d_i. Pass J is given the divisor 2^96 instead, so that its
// fraction is y_J / 2^96 whole (y_J < 2^92), which yields T_J.
//
// Precision. A node's fraction is held as f / 2^e, within 4 * 2^-e of the
// true one (on the circle: 0.999 is close to 0.001). Multiplying by c and
// cutting to e' bits loses at most c * 4 * 2^-e + 2 * 2^-e', so
// e >= e' + bits(c) + 2 keeps the child within 4 * 2^-e' as well. A pass
// i < J is wanted to 2^-62, pass J to 2^-130; the exponents follow bottom up.
// The multiplications use only as many bits of each factor as can reach the
// kept bits of the product.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pi/engines/checked/unit_losses.h"
#include "pi/engines/support/series/series_shape.h"
#include "pi/engines/support/integers/word128.h"
#include "pi/engines/support/parallel/workers.h"

namespace tarnovik::engine::checked {

struct ResidueFractions {
  // frac(y_i / d_i) * 2^62, i < J, each within 4. Left uninitialized until
  // the leaves write them, so that the pages are first touched there, on
  // the threads that fill them. Null where only the losses are kept.
  std::unique_ptr<std::uint64_t[]> fractions;
  std::size_t count = 0;
  Word128 lastTermTimes2To34 = 0;  // y_J * 2^34, within 4
  // Where only the losses are kept: those of each part of the tree run on
  // one thread, in the order of their passes.
  std::vector<UnitLosses> units;
};

inline constexpr int kFractionBits = 62;
inline constexpr int kLastTermBits = 34;

class ResidueTree;

// The tree's work as tasks of a workers.Run. shape, firstTerm and workers
// must outlive the work.
class ResidueTreeWork {
 public:
  ResidueTreeWork(const SeriesShape& shape, const mpz_class& firstTerm, std::int64_t j, Workers& workers);
  ~ResidueTreeWork();
  ResidueTreeWork(const ResidueTreeWork&) = delete;
  ResidueTreeWork& operator=(const ResidueTreeWork&) = delete;

  // Plans the tree on the calling thread, hands its products and fractions
  // out as tasks, and returns; done runs, on the thread that finishes the
  // last of them, once Result() is complete.
  void Start(std::function<void()> done);
  ResidueFractions& Result() { return out_; }

  // Before Start: instead of every fraction, the losses of each part of
  // the tree (unit_losses.h), each as soon as its fractions are there,
  // with the 1.4 MiB of fractions at 131051 digits never held at once.
  void KeepLossesOnly();

  // Before Start: called once the products are formed and the root's
  // fraction, a division on one thread, begins: when most threads have
  // nothing of the tree's to do.
  void WhenProductsFormed(std::function<void()> formed);

 private:
  const mpz_class& firstTerm_;
  ResidueFractions out_;
  std::unique_ptr<ResidueTree> tree_;
};

// The same in a workers.Run of its own.
ResidueFractions ComputeResidueFractions(const SeriesShape& shape, const mpz_class& firstTerm, std::int64_t j,
                                         Workers& workers);

}  // namespace tarnovik::engine::checked
