// The name,height,sd_mm rows written from an adjustment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "levelling/network/heights_csv.h"
#include "tests/levelling/network/test_networks.h"

namespace Levelling {
namespace {

// The triangle of the datum tests with A known: B = 101.002, C = 103.004,
// m0 = √12 mm; q of B and C is 2/3 (N = [2 -1; -1 2]), so both have
// σ = √12·√(2/3) = 2.83 mm.
const std::vector<Section> kTriangle = {{"A", "B", 1.000, 1}, {"B", "C", 2.000, 1}, {"C", "A", -3.006, 1}};

TEST(HeightsCsv, WritesTheRowsControlReads) {
  const std::vector<KnownHeight> known = {{"A", 100.0}};
  const Network network = BuildNetwork(RunsOf(kTriangle), known);
  AdjustmentOptions options;
  options.sigmaMm = 1;
  const Adjustment adjustment = AdjustNetwork(network, known, options);
  EXPECT_EQ(HeightsCsv(network, adjustment),
            "name,height,sd_mm\r\nA,100.00000,0.00\r\nB,101.00200,2.83\r\nC,103.00400,2.83\r\n");
}

TEST(HeightsCsv, QuotesNamesAndLeavesTheSdEmptyWithoutRedundancy) {
  const std::vector<Section> sections = {{"K\"1", "P,1", 0.5, 1}, {"X", "Y", 0.5, 1}};
  const std::vector<KnownHeight> known = {{"K\"1", 100.0}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  const Adjustment adjustment = AdjustNetwork(network, known, AdjustmentOptions());
  EXPECT_EQ(HeightsCsv(network, adjustment), "name,height,sd_mm\r\n\"K\"\"1\",100.00000,\r\n\"P,1\",100.50000,\r\n");
}

}  // namespace
}  // namespace Levelling
