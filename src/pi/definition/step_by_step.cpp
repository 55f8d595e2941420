#include "bignum/operations.h"
#include "pi/definition/series.h"

namespace tarnovik {

StepByStepEnd EvaluateSeriesStepByStep(PiState& s) {
  const std::int32_t top = s.TopLimb;
  StepByStepEnd w;

  // Direct phase: 1 - 1/3 + 1/5 - ... for Terms terms.
  s.Sum[1] = 1;
  w.Divisor = 3;
  w.Sign = -1;
  const std::int32_t lastStep = s.Terms - 1;
  for (w.Step = 1; w.Step <= lastStep; ++w.Step) {
    Reciprocal(s.Term, top, w.Divisor);
    AddSub(s.Sum, s.Term, top, w.Sign, 2);
    w.Divisor += 2;
    w.Sign = -w.Sign;
  }

  // Euler phase: the tail 1/D - 1/(D+2) + ... as the sum over n of
  // n! / (2 D (D+2) ... (D+2n)); each pass adds one term and turns it into
  // the next, dividing before multiplying.
  w.StartLimb = 2;
  w.Step = 1;
  Reciprocal(s.Term, top, 2 * w.Divisor);
  while (w.StartLimb != top) {
    w.Divisor += 2;
    AddSub(s.Sum, s.Term, top, w.Sign, w.StartLimb);
    DivideLong(s.Term, top, w.Divisor, w.StartLimb);
    MultiplyLong(s.Term, top, w.Step, w.StartLimb);
    if (s.Term[w.StartLimb] == 0) ++w.StartLimb;
    ++w.Step;
  }
  AddSub(s.Sum, s.Term, top, w.Sign, w.StartLimb);

  MultiplyLong(s.Sum, top, 4, 1);
  return w;
}

}  // namespace tarnovik
