#include "pi/engines/checked/losses.h"

#include <algorithm>
#include <vector>

#include "pi/engines/checked/corrections.h"
#include "pi/engines/support/checks.h"

namespace tarnovik::engine::checked {
namespace {

// Passes [first, last) from each of their three possible starts: start s
// is the loss that carry s - 1 of pass first - 1 leaves (the first block
// has the one start e_0 = 0, as s = 1). Since a loss depends only on the
// carry before it, the starts' runs are the same from the first pass at
// which their carries agree, mostly within a few passes.
struct BlockRun {
  bool possible[3] = {false, false, false};  // false once a check rules the start out
  Word128 sum[3] = {0, 0, 0};  // the losses e_first .. e_{last-1}
  int lastCarry[3] = {0, 0, 0};
};

// One pass of one start: adds its loss to sum and moves it on; false when
// a check rules the start out.
inline bool Pass(const SeriesShape& shape, std::int64_t i, std::uint64_t fraction, Word128& loss, Word128& sum,
                 int& carry) {
  sum += loss;
  carry = PassCarry(shape, i, loss, fraction);
  if (carry == kNoCarry) return false;
  loss = LossAfterPass(i, fraction, carry);
  return true;
}

BlockRun RunBlock(const SeriesShape& shape, const std::uint64_t* fractions, std::int64_t first, std::int64_t last) {
  BlockRun run;
  Word128 loss[3] = {0, 0, 0};
  for (int s = 0; s < 3; ++s) {
    run.possible[s] = first > 0 || s == 1;
    if (first > 0) loss[s] = LossAfterPass(first - 1, fractions[first - 1], s - 1);
  }
  // The possible starts side by side until they agree on a carry.
  std::int64_t i = first;
  int leader = -1;
  while (i < last && leader < 0) {
    int carry = kNoCarry;
    bool agree = true;
    for (int s = 0; s < 3; ++s) {
      if (!run.possible[s]) continue;
      run.possible[s] = Pass(shape, i, fractions[i], loss[s], run.sum[s], run.lastCarry[s]);
      if (!run.possible[s]) continue;
      if (carry != kNoCarry && run.lastCarry[s] != carry) agree = false;
      carry = run.lastCarry[s];
    }
    ++i;
    if (carry == kNoCarry) return run;  // no start is possible
    if (agree) {
      leader = 0;
      while (!run.possible[leader]) ++leader;
    }
  }
  if (leader < 0) return run;
  // Then the first of them, the leader, alone; the others take what it adds.
  const Word128 sumAtJoin = run.sum[leader];
  for (; i < last; ++i) {
    if (Pass(shape, i, fractions[i], loss[leader], run.sum[leader], run.lastCarry[leader])) continue;
    for (bool& p : run.possible) p = false;
    return run;
  }
  for (int s = 0; s < 3; ++s) {
    if (s == leader || !run.possible[s]) continue;
    run.sum[s] += run.sum[leader] - sumAtJoin;
    run.lastCarry[s] = run.lastCarry[leader];
  }
  return run;
}

}  // namespace

EulerLosses RecoverLosses(const SeriesShape& shape, const ResidueFractions& fractions, const PassScan& scan,
                          Workers& workers, std::int64_t blockPasses) {
  EulerLosses out;
  const std::int64_t j = scan.index;
  const std::uint64_t* f = fractions.fractions.get();
  const std::int64_t blocks = (j + blockPasses - 1) / blockPasses;
  std::vector<BlockRun> runs(static_cast<std::size_t>(blocks));
  workers.For(blocks, [&](std::int64_t b) {
    runs[static_cast<std::size_t>(b)] = RunBlock(shape, f, b * blockPasses, std::min(j, (b + 1) * blockPasses));
  });
  // Each block from the start the block before it ends with.
  int start = 1, carry = 0;
  for (const BlockRun& run : runs) {
    Check(run.possible[start], "residue beyond its bound");
    out.lossSum += run.sum[start];
    carry = run.lastCarry[start];
    start = carry + 1;
  }
  Word128 loss = j > 0 ? LossAfterPass(j - 1, f[j - 1], carry) : 0;  // e_J * 2^64, within 16 J units

  // T_J = y_J - e_J exactly: y_J * 2^34 is within 4 units, e_J within 2^-42,
  // so v lies within 5 units of an integer: far inside the tolerance of
  // 2^kLastTermToleranceBits units, half an integer away.
  constexpr int kLastTermToleranceBits = 12;
  const auto yJ = static_cast<SignedWord128>(fractions.lastTermTimes2To34);
  const auto v = yJ - static_cast<SignedWord128>(loss >> (64 - kLastTermBits));
  const SignedWord128 tJ = RoundChecked(v, kLastTermBits, static_cast<SignedWord128>(1) << kLastTermToleranceBits);
  Check(tJ >= 0 && (static_cast<Word128>(tJ) >> kTailBits) == 0, "last term outside its range");

  // The last passes exactly, their residues from the exact terms.
  std::vector<Word128> terms;
  out.tail = RunPassTail(shape, j, static_cast<Word128>(tJ), scan.startLimb, &terms);
  for (std::int64_t i = j; i < out.tail.passes; ++i) {
    out.lossSum += loss;
    const Word128 t = terms[static_cast<std::size_t>(i - j)];
    loss = NextLoss(shape, i, loss, static_cast<std::uint64_t>(t % shape.PassDivisor(i)));
  }
  out.lossSum += loss;
  out.lastLoss = loss;
  return out;
}

}  // namespace tarnovik::engine::checked
