#pragma once
// Seeds of the random tests: TARNOVIK_TEST_SEED when it is set, so that a
// failure can be replayed, a fresh one otherwise; printed either way.

namespace tarnovik::testing {

unsigned TestSeed();

}  // namespace tarnovik::testing
