// The checks surveyors make beyond the closing misclosure: the spread of
// paired set-ups, the accumulated distance imbalance, every known point a
// run passes, and forward against return runs. Expected figures are worked
// out by hand in the comments.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "levelling/double_runs.h"
#include "levelling/reduction.h"
#include "levelling/run_checks.h"

namespace Levelview {
namespace {

// A figure as printed, in whole tenths of a millimetre.
long Tenths(double metres) { return std::lround(metres * 10000.0); }

// Two paired set-ups in the order BFFB, A to P to B, from A 10.0000:
//   set-up 1: BS1 1.1000, FS1 0.5000, FS2 0.5006, BS2 1.1004
//     pairs 1.1000 - 0.5000 = 0.6000 and 1.1004 - 0.5006 = 0.5998: spread +0.2 mm
//   set-up 2: BS1 1.3000, FS1 0.7000, FS2 0.7000, BS2 2.3000 (a back reading
//   1 m off, as when the staff was read at the wrong metre)
//     pairs 1.3000 - 0.7000 = 0.6000 and 2.3000 - 0.7000 = 1.6000: spread -1000.0 mm
RunInput PairedRun() {
  return {1,
          "A",
          10.0,
          true,
          {{3, "A", "BS1", 1.1000, 20.0},
           {4, "P", "FS1", 0.5000, 20.0},
           {5, "P", "FS2", 0.5006, 20.0},
           {6, "A", "BS2", 1.1004, 20.0},
           {8, "P", "BS1", 1.3000, 20.0},
           {9, "B", "FS1", 0.7000, 20.0},
           {10, "B", "FS2", 0.7000, 20.0},
           {11, "P", "BS2", 2.3000, 20.0}}};
}

TEST(SurveyChecks, PairSpreadsOverTheLimitAreFlagged) {
  struct Case {
    std::optional<double> limitMm;
    bool first;
    bool second;
  };
  // Spreads 0.2 and 1000.0 mm in size; a spread equal to the limit is not over it.
  const std::vector<Case> cases = {
      {std::nullopt, false, false}, {2.0, false, true}, {1000.0, false, false}, {999.9, false, true}, {0.1, true, true},
  };
  const RunInput run = PairedRun();
  const RunReduction reduction = ReduceRun(run);
  ASSERT_EQ(reduction.setups.size(), 2u);
  for (const Case& c : cases) {
    CheckSettings settings;
    settings.maxSpreadMm = c.limitMm;
    const RunChecks checks = CheckRun(run, reduction, {}, settings);
    const std::string name = c.limitMm ? std::to_string(*c.limitMm) : std::string("no limit");
    EXPECT_EQ(checks.setupChecks[0].spreadExceeded, c.first) << name;
    EXPECT_EQ(checks.setupChecks[1].spreadExceeded, c.second) << name;
    EXPECT_EQ(checks.spreadsExceeded, (c.first ? 1u : 0u) + (c.second ? 1u : 0u)) << name;
    ASSERT_TRUE(checks.largestSpreadMm) << name;
    EXPECT_NEAR(*checks.largestSpreadMm, 1000.0, 1e-6) << name;
  }
  // A single run has no spread.
  const RunInput single{1, "A", 10.0, false, {{3, "A", "BS", 1.0, 20.0}, {4, "B", "FS", 0.5, 20.0}}};
  CheckSettings settings;
  settings.maxSpreadMm = 0.1;
  const RunChecks checks = CheckRun(single, ReduceRun(single), {}, settings);
  EXPECT_FALSE(checks.largestSpreadMm);
  EXPECT_EQ(checks.spreadsExceeded, 0u);
}

// Back and fore distances of two set-ups; everything else as in any run.
RunInput TwoSetups(double back1, double fore1, double back2, double fore2) {
  return {
      1,
      "A",
      10.0,
      false,
      {{3, "A", "BS", 1.0, back1}, {4, "P", "FS", 1.0, fore1}, {6, "P", "BS", 1.0, back2}, {7, "B", "FS", 1.0, fore2}}};
}

TEST(SurveyChecks, AccumulatedImbalanceOverTheLimitIsFlagged) {
  struct Case {
    std::string name;
    RunInput run;
    std::optional<double> limit;
    double accumulated;
    bool exceeded;
  };
  const std::vector<Case> cases = {
      // (42 - 40) + (31 - 30) = +3.00 m.
      {"over", TwoSetups(42, 40, 31, 30), 2.5, 3.0, true},
      {"equal is not over", TwoSetups(42, 40, 31, 30), 3.0, 3.0, false},
      {"no limit", TwoSetups(42, 40, 31, 30), std::nullopt, 3.0, false},
      // (40 - 42) + (30 - 31) = -3.00 m: its size counts.
      {"over, below zero", TwoSetups(40, 42, 30, 31), 2.5, -3.0, true},
      // (42 - 40) + (30 - 32) = 0: each set-up is off by 2 m, the run is balanced.
      {"balanced over the run", TwoSetups(42, 40, 30, 32), 1.0, 0.0, false},
  };
  for (const Case& c : cases) {
    CheckSettings settings;
    settings.maxAccumulatedImbalance = c.limit;
    const RunChecks checks = CheckRun(c.run, ReduceRun(c.run), {}, settings);
    ASSERT_TRUE(checks.accumulatedImbalance) << c.name;
    EXPECT_NEAR(*checks.accumulatedImbalance, c.accumulated, 1e-9) << c.name;
    EXPECT_EQ(checks.accumulatedImbalanceExceeded, c.exceeded) << c.name;
    EXPECT_EQ(checks.imbalancesExceeded, 0u) << c.name;  // --max-imbalance is another limit
  }
}

// Three set-ups from A 100.0000 through the change points P1 and K to B:
//   set-up 1: 100.0000 + 1.5000 - 0.5000 = P1 101.0000, 40 + 40 m, 80 m along
//   set-up 2: 101.0000 + 1.2000 - 1.1000 = K 101.1000, 50 + 50 m, 180 m along
//   set-up 3: 101.1000 + 0.8000 - 1.8000 = B 100.1000, 30 + 30 m, 240 m along
RunInput ThroughKnownPoints() {
  return {1,
          "A",
          100.0,
          false,
          {{3, "A", "BS", 1.5000, 40.0},
           {4, "P1", "FS", 0.5000, 40.0},
           {6, "P1", "BS", 1.2000, 50.0},
           {7, "K", "FS", 1.1000, 50.0},
           {9, "K", "BS", 0.8000, 30.0},
           {10, "B", "FS", 1.8000, 30.0}}};
}

TEST(SurveyChecks, EveryKnownPointAlongTheRunIsChecked) {
  struct Expected {
    std::string point;
    std::int32_t line;
    double distance;
    double misclosure;              // metres
    std::optional<double> allowed;  // metres
    std::optional<bool> within;
  };
  struct Case {
    std::string name;
    KnownHeights known;
    double toleranceMm;
    std::vector<Expected> points;
  };
  const std::vector<Case> cases = {
      // K known 101.0950: +5.0 mm; allowed 12 x sqrt 0.180 = 12 x 0.42426 = 5.09, 5.1 mm.
      // B's known height is the closing point's, checked as before, not here.
      {"within",
       {{"K", {101.0950, "--known"}}, {"B", {100.1000, "--known"}}},
       12.0,
       {{"K", 7, 180.0, 0.0050, 0.0051, true}}},
      // K known 101.0940: +6.0 mm > 5.1 mm.
      {"outside", {{"K", {101.0940, "--known"}}}, 12.0, {{"K", 7, 180.0, 0.0060, 0.0051, false}}},
      // Tolerance 6: K allowed 6 x 0.42426 = 2.5456, 2.5 mm: +5.0 mm outside;
      // P1 known 101.0003: -0.3 mm, allowed 6 x sqrt 0.080 = 6 x 0.28284 = 1.70, 1.7 mm.
      {"both, in run order",
       {{"K", {101.0950, "--known"}}, {"P1", {101.0003, "--known"}}},
       6.0,
       {{"P1", 4, 80.0, -0.0003, 0.0017, true}, {"K", 7, 180.0, 0.0050, 0.0025, false}}},
      // A known point that is only an intermediate or the start is no change point.
      {"start only", {{"A", {100.0, "--known"}}}, 12.0, {}},
  };
  for (const Case& c : cases) {
    RunInput run = ThroughKnownPoints();
    TakeKnownStart(run, c.known);
    CheckSettings settings;
    settings.toleranceMm = c.toleranceMm;
    const RunChecks checks = CheckRun(run, ReduceRun(run), c.known, settings);
    ASSERT_EQ(checks.knownPoints.size(), c.points.size()) << c.name;
    std::size_t outside = 0;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      const KnownPointCheck& got = checks.knownPoints[i];
      const Expected& want = c.points[i];
      EXPECT_EQ(got.point, want.point) << c.name;
      EXPECT_EQ(got.line, want.line) << c.name;
      ASSERT_TRUE(got.distance) << c.name;
      EXPECT_NEAR(*got.distance, want.distance, 1e-9) << c.name;
      EXPECT_EQ(Tenths(got.misclosure), Tenths(want.misclosure)) << c.name << " " << want.point;
      ASSERT_TRUE(got.allowed) << c.name;
      EXPECT_EQ(Tenths(*got.allowed), Tenths(*want.allowed)) << c.name << " " << want.point;
      EXPECT_EQ(got.withinTolerance, want.within) << c.name << " " << want.point;
      EXPECT_EQ(got.knownFrom, "--known") << c.name;
      if (want.within == false) ++outside;
    }
    EXPECT_EQ(checks.knownPointsOutside, outside) << c.name;
  }
}

TEST(SurveyChecks, KnownPointsFollowTheClosingPointsRules) {
  const KnownHeights known = {{"K", {101.0950, "--known"}}};
  // The run breaks in its last set-up (its back point is not K): K, reduced
  // before the break, is still checked: +5.0 mm.
  RunInput broken = ThroughKnownPoints();
  broken.sights[4].name = "X";
  RunChecks checks = CheckRun(broken, ReduceRun(broken), known, {});
  ASSERT_EQ(checks.knownPoints.size(), 1u);
  EXPECT_EQ(Tenths(checks.knownPoints[0].misclosure), 50);
  EXPECT_FALSE(checks.closingHeight);

  // A distance missing before K: the misclosure stands, the allowed size cannot.
  RunInput noDistance = ThroughKnownPoints();
  noDistance.sights[1].distance.reset();
  checks = CheckRun(noDistance, ReduceRun(noDistance), known, {});
  ASSERT_EQ(checks.knownPoints.size(), 1u);
  EXPECT_EQ(Tenths(checks.knownPoints[0].misclosure), 50);
  EXPECT_FALSE(checks.knownPoints[0].distance);
  EXPECT_FALSE(checks.knownPoints[0].allowed);
  EXPECT_FALSE(checks.knownPoints[0].withinTolerance);
  EXPECT_EQ(checks.knownPointsOutside, 0u);

  // In a paired set-up (BFFB) the point's line is that of its last fore
  // reading, FS2 on line 5, not the set-up's last line: P at 10.0000 +
  // 1.1002 - 0.5003 = 10.5999 against 10.6000 is -0.1 mm, allowed 12 x sqrt
  // 0.040 = 2.4 mm.
  const RunInput paired = PairedRun();
  checks = CheckRun(paired, ReduceRun(paired), {{"P", {10.6000, "--known"}}}, {});
  ASSERT_EQ(checks.knownPoints.size(), 1u);
  EXPECT_EQ(checks.knownPoints[0].line, 5);
  EXPECT_EQ(Tenths(checks.knownPoints[0].misclosure), -1);
  EXPECT_EQ(Tenths(*checks.knownPoints[0].allowed), 24);

  // Reduced from an assumed 0 (no start height, none known): K at 1.1000 says
  // nothing of its known height, and is not compared.
  RunInput fromZero = ThroughKnownPoints();
  fromZero.startName = {};
  fromZero.startHeight.reset();
  checks = CheckRun(fromZero, ReduceRun(fromZero), known, {});
  EXPECT_TRUE(checks.knownPoints.empty());
}

TEST(SurveyChecks, ForwardAndReturnRunsAreCompared) {
  const std::vector<RunEnds> runs = {
      {"A", "B", 1.2345, 400.0},         // 0
      {"B", "A", -1.2310, 420.0},        // 1: pairs with 0
      {"B", "C", 0.5000, 250.0},         // 2
      {"C", "B", -0.5080, 250.0},        // 3: pairs with 2
      {"A", "A", 0.0004, 300.0},         // 4: a loop, never paired
      {"A", "B", 1.2350, 410.0},         // 5: a second forward run
      {"C", "D", std::nullopt, 200.0},   // 6: not reduced to its end
      {"B", "A", -1.2345, 400.0},        // 7: pairs with 5, the first unpaired
      {"D", "E", 0.1000, std::nullopt},  // 8: a distance missing
      {"E", "D", -0.1002, 100.0},        // 9: pairs with 8
      {"D", "C", -0.3000, 200.0},        // 10: 6 had no height difference
      {"A", "A", -0.0002, 300.0},        // 11: a loop again, not paired with 4
  };
  struct Expected {
    std::size_t forward;
    std::size_t back;
    double discrepancy;
    std::optional<double> allowed;
    std::optional<bool> within;
  };
  const std::vector<Expected> expected = {
      // 1.2345 - 1.2310 = +3.5 mm; mean 410 m: 12 x sqrt 0.410 = 12 x 0.64031 = 7.68, 7.7 mm.
      {0, 1, 0.0035, 0.0077, true},
      // 0.5000 - 0.5080 = -8.0 mm; mean 250 m: 12 x 0.5 = 6.0 mm: outside.
      {2, 3, -0.0080, 0.0060, false},
      // 1.2350 - 1.2345 = +0.5 mm; mean 405 m: 12 x 0.63640 = 7.64, 7.6 mm.
      {5, 7, 0.0005, 0.0076, true},
      // 0.1000 - 0.1002 = -0.2 mm; no allowed size without both lengths.
      {8, 9, -0.0002, std::nullopt, std::nullopt},
  };
  const std::vector<DoubleRun> pairs = CompareDoubleRuns(runs, 12.0);
  ASSERT_EQ(pairs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string name = "pair " + std::to_string(i);
    EXPECT_EQ(pairs[i].forward, expected[i].forward) << name;
    EXPECT_EQ(pairs[i].back, expected[i].back) << name;
    EXPECT_EQ(Tenths(pairs[i].discrepancy), Tenths(expected[i].discrepancy)) << name;
    EXPECT_EQ(pairs[i].allowed.has_value(), expected[i].allowed.has_value()) << name;
    if (pairs[i].allowed && expected[i].allowed) {
      EXPECT_EQ(Tenths(*pairs[i].allowed), Tenths(*expected[i].allowed)) << name;
    }
    EXPECT_EQ(pairs[i].withinTolerance, expected[i].within) << name;
  }
}

TEST(SurveyChecks, DoubleRunVerdictComparesThePrintedFigures) {
  struct Case {
    double back;  // the return run's difference of height; the forward run rises 0.7000 m
    double discrepancy;
    bool within;
  };
  // Both runs 250 m: allowed 12 x sqrt 0.25 = 6.0 mm.
  const std::vector<Case> cases = {
      {-0.6940, 0.0060, true},     // +6.0 mm: equal, within
      {-0.7060, -0.0060, true},    // -6.0 mm
      {-0.6939, 0.0061, false},    // +6.1 mm
      {-0.70605, -0.0061, false},  // -6.05 mm, printed -6.1 (a half away from zero)
  };
  for (const Case& c : cases) {
    const std::vector<DoubleRun> pairs =
        CompareDoubleRuns({{"A", "B", 0.7000, 250.0}, {"B", "A", c.back, 250.0}}, 12.0);
    ASSERT_EQ(pairs.size(), 1u) << c.back;
    EXPECT_EQ(Tenths(pairs[0].discrepancy), Tenths(c.discrepancy)) << c.back;
    EXPECT_EQ(Tenths(*pairs[0].allowed), 60) << c.back;
    EXPECT_EQ(pairs[0].withinTolerance, c.within) << c.back;
  }
}

}  // namespace
}  // namespace Levelview
