#pragma once
// A narrower set of the processors a process may run on (Linux's processor
// masks), for the tests that run an evaluation or the program on fewer
// processors than the machine has.

#include <sched.h>

namespace tarnovik::testing {

// The first `most` of the processors in `allowed`; all of them where it
// holds fewer.
inline cpu_set_t FirstProcessors(const cpu_set_t& allowed, int most) {
  cpu_set_t first;
  CPU_ZERO(&first);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < most; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &first);
      ++taken;
    }
  return first;
}

}  // namespace tarnovik::testing
