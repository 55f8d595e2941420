/*
 * Compares the whole program with pi over a range of digit counts, repeated on growing numbers of
 * processors. For each processor count PrintSweep narrows this process's own mask, which the
 * children inherit, and measures each digit count through ProgramAgainstPi. The points collected
 * on the way feed a closing table of wall ratios and, when a path is given, an SVG plot. Missing
 * figures pass through as negative ratios, which the tables print as a dash and the plot leaves
 * out. The original mask is put back once the measuring is done.
 */
#include "bench/sweep.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/processes.h"

namespace tarnovik {
namespace {

constexpr int kCounts = 24;
// Doubles, so that kLastCount / kFirstCount below is not cut to a whole number.
constexpr double kFirstCount = 500, kLastCount = 131051;

// Evenly spaced on a log scale: each count is about 1.27 times the one before, giving 500, 637,
// 811 and so on. The last exponent is exactly 1, which makes the last count 131051.
std::vector<std::int32_t> SweepCounts() {
  std::vector<std::int32_t> counts;
  for (int i = 0; i < kCounts; ++i)
    counts.push_back(static_cast<std::int32_t>(
        std::lround(kFirstCount * std::pow(kLastCount / kFirstCount, static_cast<double>(i) / (kCounts - 1)))));
  return counts;
}

struct Point {
  std::int32_t digits;
  Timing ours, theirs;
};

// Points are kept in the order of SweepCounts, so the same index means the same digit count in
// every series; the closing table relies on it.
struct Series {
  int cores;
  std::vector<Point> points;
};

// Returns -1 when either side has no time above zero, which also keeps the division away from
// zero.
double WallRatio(const Point& p) {
  return p.ours.wallMs > 0 && p.theirs.wallMs > 0 ? p.ours.wallMs / p.theirs.wallMs : -1;
}

// Log-scaled counts on x, ratios on y, a line for each processor count.
void WriteSvg(const std::string& path, const std::vector<Series>& all) {
  constexpr double kWidth = 720, kHeight = 420, kLeft = 60, kRight = 150, kTop = 30, kBottom = 50;
  // The axis reaches at least 1.2, so the line of equal speed at ratio 1 lies inside the plot even
  // if all ratios are small.
  double most = 1.2;
  for (const Series& s : all)
    for (const Point& p : s.points) most = std::max(most, WallRatio(p));
  // Rounded up to a multiple of 0.2, the step of the grid lines: 1.31 becomes 1.4.
  most = std::ceil(most * 5) / 5;
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // With these margins the plot is 510 wide: 500 digits land at x = 60 and 131051 at x = 570.
  auto x = [&](double digits) {
    return kLeft + plotW * std::log(digits / kFirstCount) / std::log(kLastCount / kFirstCount);
  };
  // SVG counts y downward, hence the 1 minus: ratio 0 lies at the bottom, y = 370, and the largest
  // at the top, y = 30.
  auto y = [&](double ratio) { return kTop + plotH * (1 - ratio / most); };
  const char* colours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a", "#66a61e"};
  std::ofstream svg(path);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << kLeft << "\" y=\"18\" font-size=\"14\">tarnovik's wall time / pi's, the whole program, "
         "output to a file</text>\n";
  // Adding 0.2 repeatedly gathers rounding error; the small tolerance keeps the top line from
  // being lost, and the one below finds ratio 1, drawn in black.
  for (double r = 0; r <= most + 1e-9; r += 0.2) {
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << y(r) << "\" y2=\"" << y(r)
        << "\" stroke=\"" << (std::abs(r - 1) < 1e-9 ? "#000" : "#ddd") << "\"/>\n"
        << "<text x=\"" << kLeft - 8 << "\" y=\"" << y(r) + 4 << "\" text-anchor=\"end\">" << Ratio(r, 1)
        << "</text>\n";
  }
  for (double d : {500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 50000.0, 131051.0}) {
    svg << "<line x1=\"" << x(d) << "\" x2=\"" << x(d) << "\" y1=\"" << kTop << "\" y2=\"" << kTop + plotH
        << "\" stroke=\"#eee\"/>\n"
        << "<text x=\"" << x(d) << "\" y=\"" << kTop + plotH + 16 << "\" text-anchor=\"middle\">"
        << static_cast<long>(d) << "</text>\n";
  }
  svg << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kHeight - 12
      << "\" text-anchor=\"middle\">digits (log scale)</text>\n";
  for (std::size_t s = 0; s < all.size(); ++s) {
    // Colours repeat after five series; the sweep makes at most four, three fixed counts and the
    // full mask.
    const char* colour = colours[s % 5];
    svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
    // A point without a ratio is skipped, so the line runs straight between its neighbours.
    for (const Point& p : all[s].points)
      if (WallRatio(p) > 0) svg << x(p.digits) << "," << y(WallRatio(p)) << " ";
    svg << "\"/>\n";
    // The legend stands in the right margin, one entry every 20 units.
    const double ly = kTop + 20 + 20 * static_cast<double>(s);
    svg << "<line x1=\"" << kLeft + plotW + 15 << "\" x2=\"" << kLeft + plotW + 40 << "\" y1=\"" << ly
        << "\" y2=\"" << ly << "\" stroke=\"" << colour << "\" stroke-width=\"2\"/>\n"
        << "<text x=\"" << kLeft + plotW + 46 << "\" y=\"" << ly + 4 << "\">" << all[s].cores
        << (all[s].cores == 1 ? " processor" : " processors") << "</text>\n";
  }
  svg << "</svg>\n";
}

}  // namespace

void PrintSweep(const std::string& program, int runs, const std::string& svgPath) {
  // Kept unchanged through the sweep: each narrower mask is cut from it, and it is restored at the
  // end.
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) {
    std::printf("The processors this process may run on cannot be read.\n");
    return;
  }
  const std::vector<std::int32_t> counts = SweepCounts();

  std::vector<Series> results;
  for (int cores : ProcessorCounts(mask, {1, 2, 4})) {
    const cpu_set_t narrow = FirstOf(mask, cores);
    sched_setaffinity(0, sizeof narrow, &narrow);  // inherited by the children
    Series series{cores, {}};
    std::printf("\nOn %d of the processors: the whole program (`printf 'x<digits>\\r' | tarnovik > file`) "
                "against `pi <digits> > file`, wall and cpu in ms, medians of %d interleaved runs.\n\n",
                cores, runs);
    std::printf("| digits | tarnovik | cpu | `pi` | cpu | wall ratio | cpu ratio |\n|---:|---:|---:|---:|---:|---:|---:|\n");
    for (std::int32_t digits : counts) {
      // Asks for pi without testing for it, so the caller checks beforehand that it is installed;
      // otherwise its columns hold dashes.
      const auto [ours, theirs] = ProgramAgainstPi(program, digits, runs, true);
      series.points.push_back({digits, ours, theirs});
      std::printf("| %d | %s | %s | %s | %s | %s | %s |\n", digits, Cell(ours.wallMs).c_str(),
                  Cell(ours.cpuMs).c_str(), Cell(theirs.wallMs).c_str(), Cell(theirs.cpuMs).c_str(),
                  Ratio(ours.wallMs, theirs.wallMs).c_str(), Ratio(ours.cpuMs, theirs.cpuMs).c_str());
      // Flushed row by row, so progress shows during a long sweep even when the output is
      // redirected.
      std::fflush(stdout);
    }
    results.push_back(std::move(series));
  }
  sched_setaffinity(0, sizeof mask, &mask);

  std::printf("\nWall time against `pi`'s, by processors:\n\n| digits |");
  for (const Series& s : results) std::printf(" %d |", s.cores);
  std::printf("\n|---:|");
  for (std::size_t s = 0; s < results.size(); ++s) std::printf("---:|");
  std::printf("\n");
  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::printf("| %d |", counts[i]);
    // Index i is valid in each series because the loop above adds one point for every count,
    // failed or not.
    for (const Series& s : results) std::printf(" %s |", Ratio(s.points[i].ours.wallMs, s.points[i].theirs.wallMs).c_str());
    std::printf("\n");
  }
  if (!svgPath.empty()) {
    WriteSvg(svgPath, results);
    std::printf("\nThe plot: %s\n", svgPath.c_str());
  }
}

}  // namespace tarnovik
