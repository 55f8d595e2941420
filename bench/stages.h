#pragma once

#include <cstdint>

namespace tarnovik {

// Times the checked engine's stages one by one on one thread, each the
// minimum of `rounds` runs, and prints them as a Markdown table beside the
// whole evaluation's time: where the time goes.
void PrintStages(std::int32_t digits, int rounds);

}  // namespace tarnovik
