/*
 * Picks the seed from the environment or std::random_device; an empty variable counts as unset,
 * and text not beginning with a number makes std::stoul throw.
 */
#include "support/random_seed.h"

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace tarnovik::testing {

unsigned TestSeed() {
  unsigned seed;
  const char* given = std::getenv("TARNOVIK_TEST_SEED");
  if (given != nullptr && *given != '\0') {
    seed = static_cast<unsigned>(std::stoul(given));
  } else {
    seed = std::random_device{}();
  }
  std::cout << "seed " << seed << " (replay with TARNOVIK_TEST_SEED=" << seed << ")\n";
  return seed;
}

}  // namespace tarnovik::testing
