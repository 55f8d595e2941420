#include "pi/engines/checked/losses.h"

#include <vector>

#include "pi/engines/checked/corrections.h"
#include "pi/engines/support/checks.h"

namespace tarnovik::engine::checked {
namespace {

// One pass of one start: adds its loss to sum and moves it on; false when
// a check rules the start out.
inline bool Pass(const SeriesShape& shape, std::int64_t i, std::uint64_t fraction, Word128& loss,
                 Word128& sum, int& carry) {
  sum += loss;
  carry = PassCarry(shape, i, loss, fraction);
  if (carry == kNoCarry) return false;
  loss = LossAfterPass(i, fraction, carry);
  return true;
}

}  // namespace

BlockRun RunBlock(const SeriesShape& shape, const std::uint64_t* fractions, std::int64_t offset, std::int64_t first,
                  std::int64_t last) {
  auto f = [&](std::int64_t i) { return fractions[i - offset]; };
  BlockRun run;
  Word128 loss[3] = {0, 0, 0};
  for (int s = 0; s < 3; ++s) {
    run.possible[s] = first > 0 || s == 1;
    run.lastCarry[s] = s - 1;
    if (first > 0) loss[s] = LossAfterPass(first - 1, f(first - 1), s - 1);
  }
  // The possible starts side by side until they agree on a carry.
  std::int64_t i = first;
  int leader = -1;
  while (i < last && leader < 0) {
    int carry = kNoCarry;
    bool agree = true;
    for (int s = 0; s < 3; ++s) {
      if (!run.possible[s]) continue;
      run.possible[s] = Pass(shape, i, f(i), loss[s], run.sum[s], run.lastCarry[s]);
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
    if (Pass(shape, i, f(i), loss[leader], run.sum[leader], run.lastCarry[leader])) continue;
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

UnitLosses RunUnit(const SeriesShape& shape, const std::uint64_t* fractions, std::int64_t lo, std::int64_t hi) {
  UnitLosses unit;
  unit.lo = lo;
  unit.hi = hi;
  unit.firstFraction = fractions[0];
  unit.lastFraction = fractions[hi - 1 - lo];
  unit.run = RunBlock(shape, fractions, lo, lo + 1, hi);
  return unit;
}

void FinishLosses(const SeriesShape& shape, Word128 loss, Word128 lastTermTimes2To34, const PassScan& scan,
                  EulerLosses& out) {
  const std::int64_t j = scan.index;
  // T_J = y_J - e_J exactly: y_J * 2^34 is within 4 units, e_J within 2^-42,
  // so v lies within 5 units of an integer: far inside the tolerance of
  // 2^kLastTermToleranceBits units, half an integer away.
  constexpr int kLastTermToleranceBits = 12;
  const auto yJ = static_cast<SignedWord128>(lastTermTimes2To34);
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
}

EulerLosses JoinUnitLosses(const SeriesShape& shape, const ResidueFractions& fractions, const PassScan& scan) {
  EulerLosses out;
  Word128 loss = 0;  // e_lo of the next unit: e_0 = 0
  std::int64_t next = 0;
  for (const UnitLosses& unit : fractions.units) {
    if (unit.hi <= unit.lo) continue;  // a part of the fake pass J alone
    Check(unit.lo == next, "residue tree parts out of order");
    next = unit.hi;
    out.lossSum += loss;
    const int carry = PassCarry(shape, unit.lo, loss, unit.firstFraction);
    Check(carry != kNoCarry, "residue beyond its bound");
    const BlockRun& run = unit.run;
    Check(run.possible[carry + 1], "residue beyond its bound");
    out.lossSum += run.sum[carry + 1];
    loss = LossAfterPass(unit.hi - 1, unit.lastFraction, run.lastCarry[carry + 1]);
  }
  Check(next == scan.index, "residue tree parts short of the tail");
  FinishLosses(shape, loss, fractions.lastTermTimes2To34, scan, out);
  return out;
}

}  // namespace tarnovik::engine::checked
