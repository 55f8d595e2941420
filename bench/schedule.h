#pragma once

#include <cstdint>

namespace tarnovik {

// One evaluation by the checked engine on `threads` threads, its pieces
// recorded as they run (engine::Trace), printed as a chart of every
// thread's time (one letter a piece, '.' idle) and a Markdown table of the
// pieces: where the time went, and where threads waited. With rounds above
// 1 the evaluation runs that many times in the process and the one of the
// median time is shown; with 1, the only one, start-up included.
void PrintSchedule(std::int32_t digits, int threads, int rounds);

}  // namespace tarnovik
