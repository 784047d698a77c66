// A random network (seeded) against the dense reference solution.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "tests/levelling/network/dense_reference.h"
#include "tests/levelling/network/test_networks.h"

namespace Levelling {
namespace {

// `points` points, three of them known; a chain through all of them (so
// every point reaches a known one) and `extra` random sections more.
std::vector<Section> RandomSections(std::mt19937& random, int points, int extra) {
  // Heights are in metres and lengths in km; the noise has a standard deviation of 2 mm.
  std::uniform_real_distribution<double> height(50, 150);
  std::uniform_real_distribution<double> length(0.1, 3.0);
  std::normal_distribution<double> noise(0, 0.002);
  std::uniform_int_distribution<int> pick(0, points - 1);
  std::vector<double> truth(static_cast<std::size_t>(points));
  for (double& h : truth) h = height(random);
  std::vector<Section> sections;
  // The noise is drawn before the length, so swapping the two draws changes the network that a
  // seed gives.
  auto add = [&](int a, int b) {
    const double dh = truth[static_cast<std::size_t>(b)] - truth[static_cast<std::size_t>(a)] + noise(random);
    sections.push_back({"P" + std::to_string(a), "P" + std::to_string(b), dh, length(random)});
  };
  for (int p = 1; p < points; ++p) add(p - 1, p);
  // Both ends are drawn independently, so a pair can repeat, or a section can lead from a point
  // back to itself with only the noise as its difference.
  for (int k = 0; k < extra; ++k) add(pick(random), pick(random));
  return sections;
}

struct RandomCase {
  unsigned seed;
  int points;
  int extra;
  Weighting weighting;
};

class RandomNetwork : public testing::TestWithParam<RandomCase> {};

TEST_P(RandomNetwork, AgreesWithTheDenseSolution) {
  const RandomCase& c = GetParam();
  // The seed fixes the generator's sequence, but the distributions may turn it into different
  // values under another standard library.
  std::mt19937 random(c.seed);
  const std::vector<Section> sections = RandomSections(random, c.points, c.extra);
  // P19 needs a case of at least 20 points. These heights are not the drawn ones, so the residuals
  // can far exceed the noise; both solutions get the same values, so the comparison still holds.
  const std::vector<KnownHeight> known = {{"P0", 100.0}, {"P7", 103.25}, {"P19", 97.5}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  AdjustmentOptions options;
  options.sigmaMm = 2.5;
  options.weighting = c.weighting;
  const Adjustment adjustment = AdjustNetwork(network, known, options);
  const DenseAdjustment reference = AdjustDensely(network, known, options.sigmaMm, c.weighting);

  // The chain alone has points - 1 sections for points - 3 unknown heights, 24 for 22 with 25
  // points, which leaves redundancy for m0.
  ASSERT_TRUE(adjustment.m0Mm.has_value());
  EXPECT_NEAR(*adjustment.m0Mm, reference.m0Mm, 1e-9);
  for (std::size_t p = 0; p < network.points.size(); ++p) {
    SCOPED_TRACE(network.points[p]);
    EXPECT_NEAR(adjustment.points[p].height, reference.heights[p], 1e-9);
    EXPECT_NEAR(adjustment.points[p].sdAprioriMm, options.sigmaMm * std::sqrt(reference.qxx[p]), 1e-9);
    EXPECT_NEAR(*adjustment.points[p].sdMm, reference.m0Mm * std::sqrt(reference.qxx[p]), 1e-9);
  }
  for (std::size_t i = 0; i < network.observations.size(); ++i) {
    SCOPED_TRACE(i);
    const AdjustedObservation& o = adjustment.observations[i];
    EXPECT_NEAR(o.vMm, reference.vMm[i], 1e-7);
    // A cofactor that is zero in theory can come out of the dense arithmetic slightly negative.
    EXPECT_NEAR(o.qvv, std::max(reference.qvv[i], 0.0), 1e-9);
    EXPECT_NEAR(o.redundancy, o.weight * reference.qvv[i], 1e-9);
    // Dividing by a small root of qvv magnifies rounding differences, hence the wider tolerance.
    if (o.w) {
      EXPECT_NEAR(*o.w, reference.vMm[i] / (options.sigmaMm * std::sqrt(reference.qvv[i])), 1e-6);
    }
  }
}

// Sections per case are points - 1 + extra: 54, 149, 59 and 419.
INSTANTIATE_TEST_SUITE_P(Seeded, RandomNetwork,
                         testing::Values(RandomCase{1, 25, 30, Weighting::kDistance},
                                         RandomCase{2, 60, 90, Weighting::kDistance},
                                         RandomCase{3, 40, 20, Weighting::kSetups},
                                         RandomCase{4, 120, 300, Weighting::kDistance}));

}  // namespace
}  // namespace Levelling
