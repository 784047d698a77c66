// The published worked examples, compared to their printed digits: a
// figure printed with d decimals must agree to half a unit of its last
// digit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "tests/levelling/network/test_networks.h"

namespace Levelling {
namespace {

struct PrintedPoint {
  std::string name;
  double height;  // printed with 4 decimals
  double sdMm;    // printed with 2 decimals
};

void ExpectPrinted(const Network& network, const Adjustment& adjustment, const std::vector<PrintedPoint>& printed) {
  for (const PrintedPoint& point : printed) {
    SCOPED_TRACE(point.name);
    const std::size_t p = PointIndex(network, point.name);
    ASSERT_LT(p, network.points.size());
    const AdjustedPoint& adjusted = adjustment.points[p];
    EXPECT_EQ(adjusted.status, PointStatus::kAdjusted);
    EXPECT_NEAR(adjusted.height, point.height, 0.00005);
    ASSERT_TRUE(adjusted.sdMm.has_value());
    EXPECT_NEAR(*adjusted.sdMm, point.sdMm, 0.005);
  }
}

// Ghilani, Adjustment Computations, 5th ed., Example 12.6. The book gives
// each observation's σ; with σ0 = 1 mm per km a section of σ² km has that σ.
TEST(PublishedNetworks, GhilaniExample12_6) {
  const std::vector<Section> sections = {
      {"A", "B", 10.509, 36}, {"B", "C", 5.360, 16},  {"C", "D", -8.523, 25},
      {"D", "A", -7.348, 9},  {"B", "D", -3.167, 16}, {"A", "C", 15.881, 144},
  };
  const std::vector<KnownHeight> known = {{"A", 437.596}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  AdjustmentOptions options;
  options.sigmaMm = 1;
  const Adjustment adjustment = AdjustNetwork(network, known, options);

  ExpectPrinted(network, adjustment, {{"B", 448.1087, 2.30}, {"C", 453.4685, 2.64}, {"D", 444.9436, 1.76}});
  EXPECT_EQ(adjustment.unknowns, 3U);
  EXPECT_EQ(adjustment.redundancy, 3U);
  ASSERT_TRUE(adjustment.m0Mm && adjustment.globalTest);
  EXPECT_NEAR(*adjustment.m0Mm / options.sigmaMm, 0.651, 0.0005);
  EXPECT_TRUE(adjustment.globalTest->passed);
}

// Niemeier, Ausgleichungsrechnung, 2nd ed., pp. 153-156: σ0 = 1 mm·√km.
TEST(PublishedNetworks, NiemeierLevellingNetwork) {
  const std::vector<Section> sections = {
      {"1", "2", -8.206, 0.621118}, {"1", "3", -5.734, 1.204819},  {"2", "3", 2.481, 0.450450},
      {"2", "4", -4.433, 0.8},      {"3", "4", -6.909, 1.0},       {"3", "5", -18.872, 1.098901},
      {"3", "6", 4.035, 0.440529},  {"4", "5", -11.962, 0.719424}, {"5", "6", 22.904, 0.833333},
  };
  const std::vector<KnownHeight> known = {{"6", 67.228}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  AdjustmentOptions options;
  options.sigmaMm = 1;
  const Adjustment adjustment = AdjustNetwork(network, known, options);

  ExpectPrinted(
      network, adjustment,
      {{"1", 68.9235, 3.12}, {"2", 60.7153, 2.60}, {"3", 63.1938, 1.97}, {"4", 56.2838, 2.63}, {"5", 44.3226, 2.30}});
  EXPECT_EQ(adjustment.redundancy, 4U);
  ASSERT_TRUE(adjustment.globalTest);
  EXPECT_FALSE(adjustment.globalTest->passed);
}

}  // namespace
}  // namespace Levelling
