#pragma once
// The table of sizes and passes of the evaluation, for the counts 0 to 51227.

#include <array>
#include <cstdint>
#include <ostream>

namespace tarnovik::testing {

struct SizesRow {
  std::int32_t digits, topLimb, terms, passes, lastDivisor;
};

inline void PrintTo(const SizesRow& row, std::ostream* os) { *os << "digits " << row.digits; }

inline constexpr std::array<SizesRow, 9> kSizesTable = {{
    {0, 4, 2, 15, 35},
    {3, 4, 4, 12, 33},
    {10, 6, 8, 24, 65},
    {100, 29, 72, 152, 449},
    {1000, 254, 700, 1409, 4219},
    {5000, 1254, 3496, 6995, 20983},
    {20000, 5004, 13978, 27951, 83859},
    {40000, 10004, 27954, 55892, 167693},
    {51227, 12810, 35800, 71570, 214741},
}};

}  // namespace tarnovik::testing
