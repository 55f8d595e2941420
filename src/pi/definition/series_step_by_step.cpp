#include "bignum/operations.h"
#include "pi/definition/series.h"

namespace tarnovik {

void EvaluateSeriesStepByStep(PiState& s) {
  const std::int32_t top = s.TopLimb;

  // Direct phase: 1 - 1/3 + 1/5 - ... for Terms terms.
  s.Sum[1] = 1;
  s.Divisor = 3;
  s.Sign = -1;
  const std::int32_t lastStep = s.Terms - 1;
  for (s.Step = 1; s.Step <= lastStep; ++s.Step) {
    Reciprocal(s.Term, top, s.Divisor);
    AddSub(s.Sum, s.Term, top, s.Sign, 2);
    s.Divisor += 2;
    s.Sign = -s.Sign;
  }

  // Euler phase: the tail 1/D - 1/(D+2) + ... as the sum over n of
  // n! / (2 D (D+2) ... (D+2n)); each pass adds one term and turns it into
  // the next, dividing before multiplying.
  s.StartLimb = 2;
  s.Step = 1;
  Reciprocal(s.Term, top, 2 * s.Divisor);
  while (s.StartLimb != top) {
    s.Divisor += 2;
    AddSub(s.Sum, s.Term, top, s.Sign, s.StartLimb);
    DivideLong(s.Term, top, s.Divisor, s.StartLimb);
    MultiplyLong(s.Term, top, s.Step, s.StartLimb);
    if (s.Term[s.StartLimb] == 0) ++s.StartLimb;
    ++s.Step;
  }
  AddSub(s.Sum, s.Term, top, s.Sign, s.StartLimb);

  MultiplyLong(s.Sum, top, 4, 1);
}

}  // namespace tarnovik
