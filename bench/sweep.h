#pragma once

#include <string>

namespace tarnovik {

// The whole program against `pi` over counts from 500 to 131051 (24 of
// them, spaced evenly on a log scale), each on 1, 2, 4 and all the
// processors this process may run on (the first ones of its affinity
// mask, which the children inherit): wall and processor time, medians of
// `runs` interleaved runs, as Markdown tables, and the ratio of the wall
// times against the count as an SVG plot in svgPath (none when empty).
void PrintSweep(const std::string& program, int runs, const std::string& svgPath);

}  // namespace tarnovik
