// Times the network adjustment library end to end on a grid network:
// building the network from the runs, the adjustment (normal equations,
// sparse factor, solve, the standard deviations of all points by selected
// inversion, the residuals' statistics) and spreading the corrections
// along the runs. Not a test: scripts/bench-adjust.sh runs it under
// /usr/bin/time for the peak memory.
//
//   adjust_benchmark SIDE [SEED]      (SIDE × SIDE points)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/grid_network.h"
#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "levelling/network/spread_corrections.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::atoi(argv[1]) < 2) {
    std::fprintf(stderr, "usage: %s SIDE [SEED]\n", argv[0]);
    return 2;
  }
  const int side = std::atoi(argv[1]);
  const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;

  // The runs as levelview's reduction would hand them over (not timed).
  const GridNetwork grid(side, seed);
  std::vector<std::string> names(grid.PointCount());
  for (std::uint32_t p = 0; p < names.size(); ++p) names[p] = GridNetwork::PointName(p);
  static const std::string kChangePoint = "0001";
  Levelling::NetworkInput input;
  input.files = {"grid.sdr"};
  input.runs.reserve(grid.Sections().size());
  std::int32_t line = 1;
  for (const GridSection& section : grid.Sections()) {
    Levelling::LevelledRun run;
    for (int k = 0; k < 2; ++k) {
      const GridSetup& s = section.setups[k];
      Levelling::LevelledSetup setup;
      setup.backName = k == 0 ? std::string_view(names[section.from]) : std::string_view(kChangePoint);
      setup.foreName = k == 0 ? std::string_view(kChangePoint) : std::string_view(names[section.to]);
      setup.heightDifference = s.backReading - s.foreReading;
      setup.backDistance = s.backDistance;
      setup.foreDistance = s.foreDistance;
      setup.firstLine = line;
      setup.lastLine = line + 1;
      setup.reduced = true;
      line += 3;
      run.setups.push_back(setup);
    }
    input.runs.push_back(std::move(run));
  }
  std::vector<Levelling::KnownHeight> known;
  for (std::uint32_t p : grid.Known()) known.push_back({names[p], grid.Height(p)});

  const Clock::time_point start = Clock::now();
  const Levelling::Network network = Levelling::BuildNetwork(input, known);
  const double buildSeconds = Seconds(start);
  const Clock::time_point adjustStart = Clock::now();
  Levelling::AdjustmentOptions options;
  // The grid's errors: 0.4 mm per set-up, two set-ups over about 150 m, so
  // about 0.57 mm per section or 1.46 mm per √km.
  options.sigmaMm = 1.46;
  const Levelling::Adjustment adjustment = Levelling::AdjustNetwork(network, known, options);
  const double adjustSeconds = Seconds(adjustStart);
  const Clock::time_point spreadStart = Clock::now();
  const auto heights = Levelling::SpreadCorrections(input, network, adjustment, options.weighting);
  const double spreadSeconds = Seconds(spreadStart);
  const double total = Seconds(start);

  double largestSd = 0;
  double largestError = 0;
  for (std::size_t p = 0; p < network.points.size(); ++p) {
    const Levelling::AdjustedPoint& point = adjustment.points[p];
    if (point.sdMm && *point.sdMm > largestSd) largestSd = *point.sdMm;
    const double error = std::abs(point.height - grid.Height(GridNetwork::PointNumber(network.points[p])));
    if (error > largestError) largestError = error;
  }
  std::printf("points %zu sections %zu unknowns %zu redundancy %zu m0 %.3f mm (global test %s)\n",
              network.points.size(), network.observations.size(), adjustment.unknowns, adjustment.redundancy,
              adjustment.m0Mm.value_or(0),
              adjustment.globalTest && adjustment.globalTest->passed ? "passed" : "failed");
  std::printf("largest sd %.2f mm, largest error against the true heights %.2f mm, %zu runs spread\n", largestSd,
              largestError * 1000, heights.size());
  std::printf("seconds: build %.3f adjust %.3f spread %.3f total %.3f\n", buildSeconds, adjustSeconds, spreadSeconds,
              total);
  return 0;
}
