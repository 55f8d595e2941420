#pragma once

namespace tarnovik::engine {

// Routes GMP's allocations through functions that end the run with the
// out-of-memory report instead of aborting. Safe to call more than once.
void InstallBignumMemoryHandler();

}  // namespace tarnovik::engine
