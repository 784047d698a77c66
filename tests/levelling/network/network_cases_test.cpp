// Networks whose answers are worked by hand: a planted blunder, a part that
// reaches no known height, a free network, and one run between two known
// points whose misclosure is spread along it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "levelling/network/spread_corrections.h"
#include "tests/levelling/network/test_networks.h"

namespace Levelling {
namespace {

double HeightOf(const Network& network, const Adjustment& adjustment, const std::string& name) {
  return adjustment.points[PointIndex(network, name)].height;
}

// A 4 × 4 grid of 1 km sections between points on a slope, levelled
// exactly but for one section 20 mm off.
TEST(DataSnooping, NamesThePlantedBlunder) {
  std::vector<Section> sections;
  auto name = [](int row, int column) { return "G" + std::to_string(row) + std::to_string(column); };
  auto height = [](int row, int column) { return 100.0 + 0.5 * row - 0.25 * column; };
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (column < 3) {
        sections.push_back(
            {name(row, column), name(row, column + 1), height(row, column + 1) - height(row, column), 1.0});
      }
      if (row < 3) {
        sections.push_back(
            {name(row, column), name(row + 1, column), height(row + 1, column) - height(row, column), 1.0});
      }
    }
  }
  const std::size_t blunder = 9;
  sections[blunder].heightDifference += 0.020;
  const std::vector<KnownHeight> known = {{"G00", height(0, 0)}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  AdjustmentOptions options;
  options.sigmaMm = 1;
  const Adjustment adjustment = AdjustNetwork(network, known, options);

  ASSERT_TRUE(adjustment.suspect.has_value());
  EXPECT_EQ(*adjustment.suspect, blunder);
  EXPECT_TRUE(adjustment.observations[blunder].suspect);
  EXPECT_GT(std::fabs(*adjustment.observations[blunder].w), options.critical);
  EXPECT_FALSE(adjustment.globalTest->passed);
}

// The triangle A→B 1.000, B→C 2.000, C→A -3.006, each 1 km: the misclosure
// -6 mm is shared equally, v = +2 mm each, so B = A + 1.002 and C = A +
// 3.004; r = 1 and m0 = √(3·2²/1) = 3.4641 mm.
const std::vector<Section> kTriangle = {{"A", "B", 1.000, 1}, {"B", "C", 2.000, 1}, {"C", "A", -3.006, 1}};

TEST(Datum, APartWithoutAKnownHeightIsNotAdjusted) {
  std::vector<Section> sections = kTriangle;
  sections.push_back({"X", "Y", 0.5, 1});
  sections.push_back({"Y", "Z", 0.25, 1});
  const std::vector<KnownHeight> known = {{"A", 100.0}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  AdjustmentOptions options;
  options.sigmaMm = 1;
  const Adjustment adjustment = AdjustNetwork(network, known, options);

  EXPECT_NEAR(HeightOf(network, adjustment, "B"), 101.002, 1e-9);
  EXPECT_NEAR(HeightOf(network, adjustment, "C"), 103.004, 1e-9);
  EXPECT_NEAR(*adjustment.m0Mm, std::sqrt(12.0), 1e-9);
  for (const char* name : {"X", "Y", "Z"}) {
    EXPECT_EQ(adjustment.points[PointIndex(network, name)].status, PointStatus::kNotAdjusted) << name;
  }
  EXPECT_FALSE(adjustment.observations[3].adjusted);
  EXPECT_EQ(adjustment.observationCount, 3U);
  EXPECT_EQ(adjustment.redundancy, 1U);
  ASSERT_EQ(adjustment.warnings.size(), 1U);
  EXPECT_EQ(adjustment.warnings[0], "warning: not adjusted, no known height is reached from X, Y, Z");
}

// Free: A→B 1.000 over 1 km, B→C 2.000 over 2 km, C→A -3.006 over 1 km.
// The misclosure -6 mm is shared by length: v = +1.5, +3.0, +1.5 mm, so
// B - A = 1.0015 and C - A = 3.0030; vᵀPv = 2.25 + 4.5 + 2.25 = 9, r = 1,
// m0 = 3 mm, and the redundancy numbers are 1/4, 1/2, 1/4. Approximate
// heights carried from B = 101 give A 100.000 and C 103.000, mean
// 101.333333; keeping it: A = 99.9980, B = 100.9995, C = 103.0025. The
// cofactors are the pseudo-inverse of N = [2 -1 -1; -1 1.5 -0.5; -1 -0.5
// 1.5], (N + J/3)⁻¹ - J/3 (J all ones), whose diagonal is 2/9, 11/36, 11/36.
TEST(Datum, AFreeNetworkKeepsTheMeanHeight) {
  const std::vector<Section> sections = {{"A", "B", 1.000, 1}, {"B", "C", 2.000, 2}, {"C", "A", -3.006, 1}};
  const Network network = BuildNetwork(RunsOf(sections), {});
  AdjustmentOptions options;
  options.sigmaMm = 1;
  options.free = true;
  const Adjustment adjustment = AdjustNetwork(network, {}, options, {{"B", 101.0}});

  EXPECT_TRUE(adjustment.free);
  EXPECT_EQ(adjustment.unknowns, 3U);
  EXPECT_EQ(adjustment.datumDefect, 1U);
  EXPECT_EQ(adjustment.redundancy, 1U);
  EXPECT_NEAR(*adjustment.m0Mm, 3.0, 1e-9);
  struct Expected {
    const char* name;
    double height;
    double q;
  };
  for (const Expected& e :
       {Expected{"A", 99.9980, 2.0 / 9}, Expected{"B", 100.9995, 11.0 / 36}, Expected{"C", 103.0025, 11.0 / 36}}) {
    SCOPED_TRACE(e.name);
    const AdjustedPoint& point = adjustment.points[PointIndex(network, e.name)];
    EXPECT_EQ(point.status, PointStatus::kAdjusted);
    EXPECT_NEAR(point.height, e.height, 1e-9);
    EXPECT_NEAR(point.sdAprioriMm, std::sqrt(e.q), 1e-9);
    EXPECT_NEAR(*point.sdMm, 3 * std::sqrt(e.q), 1e-9);
  }
  const double v[] = {1.5, 3.0, 1.5};
  const double redundancy[] = {0.25, 0.5, 0.25};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(adjustment.observations[i].vMm, v[i], 1e-6);
    EXPECT_NEAR(adjustment.observations[i].redundancy, redundancy[i], 1e-9);
  }
}

TEST(Datum, WithoutAKnownHeightOrTheFreeOptionNothingIsAdjusted) {
  const Network network = BuildNetwork(RunsOf(kTriangle), {});
  const Adjustment adjustment = AdjustNetwork(network, {}, AdjustmentOptions());
  EXPECT_FALSE(adjustment.free);
  EXPECT_EQ(adjustment.unknowns, 0U);
  EXPECT_FALSE(adjustment.m0Mm.has_value());
  ASSERT_EQ(adjustment.warnings.size(), 1U);
  EXPECT_EQ(adjustment.warnings[0], "warning: not adjusted, no known height is reached from A, B, C");
}

TEST(Datum, TheFreeOptionLeavesAKnownHeightHeld) {
  const std::vector<KnownHeight> known = {{"A", 100.0}};
  const Network network = BuildNetwork(RunsOf(kTriangle), known);
  AdjustmentOptions options;
  options.free = true;
  const Adjustment adjustment = AdjustNetwork(network, known, options);
  EXPECT_FALSE(adjustment.free);
  EXPECT_EQ(HeightOf(network, adjustment, "A"), 100.0);
  EXPECT_NEAR(HeightOf(network, adjustment, "C"), 103.004, 1e-9);
}

// BM1 (100.000) to BM2 (101.000 known) through TP1 and TP2: set-ups of
// 100, 200 and 100 m measure +0.500, +0.300, +0.206, so the run closes 6 mm
// high. Spread by distance: -1.5 mm at TP1 (100 of 400 m), -4.5 mm at TP2
// (300 of 400 m); by set-ups: -2 and -4 mm. One observation, r = 1, so v =
// -6 mm, q_vv = 1/p = 0.4 km and w = -6/√0.4 = -9.4868 with σ0 = 1 mm.
struct SpreadCase {
  Weighting weighting;
  double tp1;
  double tp2;
  double w;
};

class SingleRun : public testing::TestWithParam<SpreadCase> {};

TEST_P(SingleRun, SpreadsItsMisclosureAlongTheRun) {
  const SpreadCase& c = GetParam();
  NetworkInput input;
  input.files = {"run.sdr"};
  LevelledRun run;
  const char* names[] = {"BM1", "TP1", "TP2", "BM2"};
  const double differences[] = {0.500, 0.300, 0.206};
  const double distances[] = {50, 100, 50};
  for (int k = 0; k < 3; ++k) {
    LevelledSetup setup;
    setup.backName = names[k];
    setup.foreName = names[k + 1];
    setup.heightDifference = differences[k];
    setup.backDistance = setup.foreDistance = distances[k];
    setup.firstLine = 5 + 3 * k;
    setup.lastLine = 6 + 3 * k;
    setup.reduced = true;
    run.setups.push_back(setup);
  }
  input.runs.push_back(run);
  const std::vector<KnownHeight> known = {{"BM1", 100.0}, {"BM2", 101.0}};
  const Network network = BuildNetwork(input, known);
  ASSERT_EQ(network.observations.size(), 1U);
  AdjustmentOptions options;
  options.sigmaMm = 1;
  options.weighting = c.weighting;
  const Adjustment adjustment = AdjustNetwork(network, known, options);

  EXPECT_EQ(adjustment.unknowns, 0U);
  EXPECT_EQ(adjustment.redundancy, 1U);
  const AdjustedObservation& observation = adjustment.observations[0];
  EXPECT_NEAR(observation.vMm, -6.0, 1e-9);
  EXPECT_NEAR(observation.redundancy, 1.0, 1e-12);
  EXPECT_NEAR(*observation.w, c.w, 1e-4);
  EXPECT_NEAR(*adjustment.m0Mm, std::fabs(c.w), 1e-4);

  const std::vector<std::vector<SetupHeights>> heights = SpreadCorrections(input, network, adjustment, c.weighting);
  ASSERT_EQ(heights.size(), 1U);
  ASSERT_EQ(heights[0].size(), 3U);
  EXPECT_NEAR(*heights[0][0].back, 100.0, 1e-12);
  EXPECT_NEAR(*heights[0][0].fore, c.tp1, 1e-9);
  EXPECT_NEAR(*heights[0][1].back, c.tp1, 1e-9);
  EXPECT_NEAR(*heights[0][1].fore, c.tp2, 1e-9);
  EXPECT_NEAR(*heights[0][2].fore, 101.0, 1e-12);
  EXPECT_NEAR(heights[0][1].backCorrection, c.tp1 - 100.5, 1e-9);
  EXPECT_NEAR(heights[0][2].foreCorrection, -0.006, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Weightings, SingleRun,
                         testing::Values(SpreadCase{Weighting::kDistance, 100.4985, 100.7955, -6 / std::sqrt(0.4)},
                                         SpreadCase{Weighting::kSetups, 100.498, 100.796, -6 / std::sqrt(3.0)}));

}  // namespace
}  // namespace Levelling
