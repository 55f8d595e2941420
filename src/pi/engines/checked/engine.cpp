#include "pi/engines/checked/engine.h"

#include <gmpxx.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "pi/engines/checked/chudnovsky.h"
#include "pi/engines/checked/corrections.h"
#include "pi/engines/checked/losses.h"
#include "pi/engines/checked/residue_tree.h"
#include "pi/engines/support/checks.h"
#include "pi/engines/support/series/first_term.h"
#include "pi/engines/support/integers/gmp_memory.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"
#include "pi/engines/support/conversion/limbs.h"
#include "pi/engines/support/parallel/workers.h"
#include "pi/engines/support/passes/scan.h"
#include "pi/engines/support/probe.h"

namespace tarnovik::engine::checked {
namespace {

// One evaluation as tasks: pi, then the limbs of N pi/4, beside rho, the
// pass scan and the residue tree, which keeps the losses of each of its
// parts as their fractions come; then the final sum, a few words.
//
// N pi/4 in units of 2^-64 is piHigh 2^64 + piLow, and Sum differs from
// piHigh by a small integer only, so the limbs of 4 piHigh are made beside
// the residue work and then corrected.
class CheckedEvaluation {
 public:
  CheckedEvaluation(const SeriesShape& shape, LimbArray& sum, int threads)
      : shape_(shape),
        sum_(sum),
        big_(ActiveProbe().threadsAtAnySize || Workers::ThreadsWin(shape.top, threads)),
        workers_(big_ ? threads : 1, ActiveProbe().trace) {}

  LoopEnd Evaluate() {
    workers_.Run([this] { Start(); });
    return Finish();
  }

 private:
  // The residue tree is the longest chain of steps: its start, the first
  // term and the tree's plan, runs at once here, and the rest, which no
  // step of the tree waits for, goes to the background, to fill the time
  // in which the tree leaves threads idle.
  void Start() {
    pi_.emplace(shape_.top, workers_);
    limbs_.emplace(sum_, workers_);
    rho_.emplace(shape_);
    conversionInputs_.Expect(2);
    // pi's last step waits for the tree's root, whose division leaves the
    // other threads idle.
    if (big_) pi_->HoldQuotient();
    workers_.SpawnBackground(big_, [this] {
      pi_->Start([this] {
        // N pi/4 2^64 = piHigh 2^64 + piLow.
        mpz_class& piHigh = pi_->Result();
        piLow_ = LowUint64(piHigh);
        mpz_fdiv_q_2exp(piHigh.get_mpz_t(), piHigh.get_mpz_t(), 64);
        if (conversionInputs_.Arrive()) Convert();
      });
    });
    workers_.SpawnBackground(big_, [this] {
      limbs_->MakePowers();
      if (conversionInputs_.Arrive()) Convert();
    });
    rho_->Start(workers_);
    std::int64_t j;
    {
      const auto span = workers_.Traced("the first term and the tail's estimate");
      first_ = FirstTermOf(shape_, PowerOfBase(shape_.top - 1));
      // The tree starts from an estimate of where the tail begins while the
      // scan, beside it, proves the pass count up to there.
      j = EstimateTailStart(shape_, first_.value);
    }
    workers_.SpawnBackground(big_, [this, j] {
      const auto span = workers_.Traced("the pass scan");
      scan_ = PassScanner(shape_).Scan(0, first_.value, 2, j);
    });
    // The tree keeps each part's losses as its fractions come.
    tree_.emplace(shape_, first_.value, j, workers_);
    tree_->KeepLossesOnly();
    if (big_) tree_->WhenProductsFormed([this] { pi_->ReleaseQuotient(); });
    tree_->Start([] {});
  }

  void Convert() {
    limbs_->Start(pi_->Result(), [this] { pi_->Result() = mpz_class(); });
  }

  LoopEnd Finish() {
    const auto span = workers_.Traced("the final sum");
    // A comparison too close to call, or a tail start the estimate missed.
    Check(scan_.stop == PassScan::Stop::Tail, "pass count not proven");
    const EulerLosses losses = JoinUnitLosses(shape_, tree_->Result(), scan_);
    const PassTail& tail = losses.tail;
    // E * 2^64: the losses within 8 (K+1)(K+5) units, the last one 16 K + 2,
    // the remainder's share and the tail beyond 200 each, their sum 2: below
    // 8 (K+1)(K+7) + kSumsSlack.
    constexpr std::uint64_t kSumsSlack = 400;
    const Word128 yK = (static_cast<Word128>(tail.lastTerm) << 64) + losses.lastLoss;
    const Word128 e = FixedRemainderShare(shape_, first_.remainder) + FixedTailBeyond(shape_, tail.passes, yK) +
                      losses.lossSum;

    // V = N pi/4 - rho - sign E, in units of 2^-64; Sum is the integer it
    // lies within the summed error bounds of: pi's 2 units, rho's n and
    // E's. V = piHigh 2^64 + w, with w
    // below 2^101 in size (rho below n, E below K^2, as each loss e_i is
    // below 2i), so Sum = piHigh + delta, delta below 2^37 in size.
    const auto signedE = static_cast<SignedWord128>(e);
    const SignedWord128 w =
        static_cast<SignedWord128>(piLow_) - rho_->Sum() + (shape_.sign > 0 ? -signedE : signedE);
    constexpr std::uint64_t kPiError = 2;
    const auto k = static_cast<std::uint64_t>(tail.passes);
    const auto tolerance = static_cast<SignedWord128>(kPiError + static_cast<std::uint64_t>(shape_.directPasses) +
                                                      8 * (k + 1) * (k + 7) + kSumsSlack);
    const SignedWord128 delta = RoundChecked(w, 64, tolerance);
    AddToLimbs(sum_, static_cast<std::int64_t>(4 * delta));
    return LoopEnd::Of(shape_, tail.passes, tail.lastTerm);
  }

  const SeriesShape& shape_;
  LimbArray& sum_;
  // Below the size where threads win, the evaluation runs on the calling
  // thread alone and never starts the parallel library.
  const bool big_;
  Workers workers_;

  // The work, and what the tasks leave, each written by one of them.
  std::optional<QuarterPiWork> pi_;
  std::uint64_t piLow_ = 0;
  std::optional<LimbsWork> limbs_;
  Join conversionInputs_;  // pi and the powers of the base
  std::optional<RhoWork> rho_;
  FirstTerm first_;
  PassScan scan_;
  std::optional<ResidueTreeWork> tree_;
};

}  // namespace

LoopEnd EvaluateChecked(std::int32_t terms, LimbArray& sum, int threads) {
  InstallBignumMemoryHandler();
  const std::int32_t top = sum.Top();
  Check(top >= 2, "top limb below 2");
  const SeriesShape shape = SeriesShape::Of(top, terms);
  return CheckedEvaluation(shape, sum, threads).Evaluate();
}

}  // namespace tarnovik::engine::checked
