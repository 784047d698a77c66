// The reduction of runs and their checks, against heights worked out by hand.
#include "levelling/reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "levelling/run_checks.h"

namespace Levelview {
namespace {

// Heights agree to a twentieth of a millimetre, well inside the 0.1 mm the
// output shows.
constexpr double kMetres = 0.00005;
constexpr std::optional<double> kNone;

void ExpectHeights(const RunReduction& reduction, const std::vector<std::optional<double>>& want,
                   const std::string& name) {
  ASSERT_EQ(reduction.sights.size(), want.size()) << name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::optional<double>& got = reduction.sights[i].height;
    if (!want[i]) {
      EXPECT_FALSE(got) << name << ": sight " << i << " should have no height, has " << got.value_or(0);
    } else {
      ASSERT_TRUE(got) << name << ": sight " << i << " has no height";
      EXPECT_NEAR(*got, *want[i], kMetres) << name << ": sight " << i;
    }
  }
}

struct HeightCase {
  std::string name;
  RunInput run;
  std::vector<std::optional<double>> heights;  // one per sight
  Procedure procedure;
  std::size_t setups;
  std::optional<double> firstSpreadMm;  // of the first set-up
};

// A paired set-up on A (10.0000) to B in the order given by its labels:
// B1 = 1.1000, B2 = 1.1004, F1 = 0.5000, F2 = 0.5006, and an intermediate P
// read 0.9002 where `order` has an I.
//   first pair 1.1000 - 0.5000 = 0.6000, second 1.1004 - 0.5006 = 0.5998,
//   spread (0.6000 - 0.5998) = +0.2 mm;
//   collimation 10.0000 + (1.1000 + 1.1004) / 2 = 10.0000 + 1.1002 = 11.1002
//   B = 11.1002 - (0.5000 + 0.5006) / 2 = 11.1002 - 0.5003 = 10.5999
//   P = 11.1002 - 0.9002 = 10.2000
HeightCase PairedCase(const std::string& order) {
  HeightCase c{"paired " + order, {3, "A", 10.0, true, {}}, {}, Procedure::kPaired, 1, 0.2};
  int backs = 0;
  int fores = 0;
  std::int32_t line = 5;
  for (char kind : order) {
    if (kind == 'B') {
      ++backs;
      c.run.sights.push_back({line, "A", backs == 1 ? "BS1" : "BS2", backs == 1 ? 1.1000 : 1.1004, 20.0});
      c.heights.push_back(10.0000);
    } else if (kind == 'F') {
      ++fores;
      c.run.sights.push_back({line, "B", fores == 1 ? "FS1" : "FS2", fores == 1 ? 0.5000 : 0.5006, 20.0});
      c.heights.push_back(10.5999);
    } else {
      c.run.sights.push_back({line, "P", "IS", 0.9002, 8.0});
      c.heights.push_back(10.2000);
    }
    ++line;
  }
  return c;
}

std::vector<HeightCase> HeightCases() {
  std::vector<HeightCase> cases;
  // Start A 50.0000.
  //   set-up 1: collimation 50.0000 + 1.2345 = 51.2345
  //     P1 = 51.2345 - 2.1000 = 49.1345, B = 51.2345 - 0.8765 = 50.3580
  //   set-up 2: collimation 50.3580 + 1.5000 = 51.8580
  //     R (fixed) = 51.8580 - 0.3333 = 51.5247, C = 51.8580 - 2.0101 = 49.8479
  const RunInput withIntermediates{3,
                                   "A",
                                   50.0,
                                   false,
                                   {{5, "A", "BS", 1.2345, 30.0},
                                    {6, "P1", "IS", 2.1000, 12.0},
                                    {7, "B", "FS", 0.8765, 29.0},
                                    {8, "B", "BS", 1.5000, 25.0},
                                    {9, "R", "  FIX  ", 0.3333, 10.0},
                                    {10, "C", "FS", 2.0101, 26.0}}};
  cases.push_back({"single with intermediates",
                   withIntermediates,
                   {50.0000, 49.1345, 50.3580, 50.3580, 51.5247, 49.8479},
                   Procedure::kSingle,
                   2,
                   std::nullopt});
  for (const char* order : {"BFFB", "FBBF", "BFBF", "BBFF", "FFBB", "BIFFB", "FBIBF", "BFIBF", "BBFFI"}) {
    HeightCase c = PairedCase(order);
    // The last I of "BBFFI" comes after the set-up is complete: it has no
    // set-up and so no height.
    if (std::string(order) == "BBFFI") c.heights.back() = kNone;
    cases.push_back(c);
  }
  // Two paired set-ups: the second, on B (10.5999, from above) to C:
  //   B1 1.3000, F1 1.2000, F2 1.2002, B2 1.3004
  //   pairs 1.3000 - 1.2000 = 0.1000 and 1.3004 - 1.2002 = 0.1002, spread -0.2 mm
  //   collimation 10.5999 + 1.3002 = 11.9001, C = 11.9001 - 1.2001 = 10.7000
  {
    HeightCase c = PairedCase("BFFB");
    c.name = "two paired set-ups";
    c.run.sights.push_back({9, "B", "BS1", 1.3000, 20.0});
    c.run.sights.push_back({10, "C", "FS1", 1.2000, 20.0});
    c.run.sights.push_back({11, "C", "FS2", 1.2002, 20.0});
    c.run.sights.push_back({12, "B", "BS2", 1.3004, 20.0});
    c.heights.insert(c.heights.end(), {10.5999, 10.7000, 10.7000, 10.5999});
    c.setups = 2;
    cases.push_back(c);
  }
  // No start height: from 0. B = 0 + 1.5000 - 1.2000 = 0.3000.
  const RunInput noStartHeight{
      3, "A", std::nullopt, false, {{5, "A", "BS", 1.5000, 10.0}, {6, "B", "FS", 1.2000, 10.0}}};
  cases.push_back({"no start height", noStartHeight, {0.0000, 0.3000}, Procedure::kSingle, 1, std::nullopt});
  // No run start at all: the first back sight's point starts the run at 0.
  const RunInput noRunStart{0, "", std::nullopt, false, {{1, "X", "BS", 0.5000, 10.0}, {2, "Y", "FS", 1.7500, 10.0}}};
  cases.push_back({"no run start", noRunStart, {0.0000, -1.2500}, Procedure::kSingle, 1, std::nullopt});
  return cases;
}

TEST(Reduction, HeightsAgreeWithHandCalculation) {
  for (const HeightCase& c : HeightCases()) {
    const RunReduction reduction = ReduceRun(c.run);
    EXPECT_TRUE(reduction.warnings.empty() || c.name == "paired BBFFI")
        << c.name << ": " << reduction.warnings.front().text;
    ExpectHeights(reduction, c.heights, c.name);
    EXPECT_EQ(reduction.procedure, c.procedure) << c.name;
    ASSERT_EQ(reduction.setups.size(), c.setups) << c.name;
    EXPECT_TRUE(reduction.complete) << c.name;
    EXPECT_EQ(reduction.startHeightAssumed, !c.run.startHeight) << c.name;
    if (c.firstSpreadMm) {
      ASSERT_TRUE(reduction.setups[0].pairSpreadMm) << c.name;
      EXPECT_NEAR(*reduction.setups[0].pairSpreadMm, *c.firstSpreadMm, 0.05) << c.name;
    } else {
      EXPECT_FALSE(reduction.setups[0].pairSpreadMm) << c.name;
    }
  }
}

TEST(Reduction, SecondPairedSetupSpreadIsNegative) {
  const auto cases = HeightCases();
  const auto& c =
      *std::find_if(cases.begin(), cases.end(), [](const HeightCase& h) { return h.name == "two paired set-ups"; });
  const RunReduction reduction = ReduceRun(c.run);
  ASSERT_EQ(reduction.setups.size(), 2u);
  // (1.3000 - 1.2000) - (1.3004 - 1.2002) = 0.1000 - 0.1002 = -0.2 mm
  EXPECT_NEAR(*reduction.setups[1].pairSpreadMm, -0.2, 0.05);
}

TEST(Reduction, LabelsDecideTheProcedureAgainstTheFlag) {
  struct Case {
    std::vector<std::string> labels;  // on A, B, A, B, ...
    bool flag;
    Procedure procedure;
    bool disagrees;
  };
  const std::vector<Case> cases = {
      {{"BS", "FS"}, false, Procedure::kSingle, false},
      {{"BS", "FS"}, true, Procedure::kSingle, true},
      {{"BS1", "FS1", "FS2", "BS2"}, true, Procedure::kPaired, false},
      {{"BS1", "FS1", "FS2", "BS2"}, false, Procedure::kPaired, true},
      {{"BS1", "FS1", "FS2", "BS2", "BS", "FS"}, true, Procedure::kMixed, false},
      {{"IS"}, true, Procedure::kNone, false},
  };
  for (const Case& c : cases) {
    RunInput run{1, "A", 1.0, c.flag, {}};
    std::string where;
    std::int32_t line = 2;
    int backs = 0;
    for (const std::string& label : c.labels) {
      const bool back = label[0] == 'B';
      // Paired set-ups go A to B; the single one after them B to C.
      const bool single = label.size() == 2;
      const char* name = back ? (single && backs >= 2 ? "B" : "A") : (single && backs >= 2 ? "C" : "B");
      if (back) ++backs;
      run.sights.push_back({line++, name, label, 1.0, 10.0});
      where += label + " ";
    }
    const RunReduction reduction = ReduceRun(run);
    EXPECT_EQ(reduction.procedure, c.procedure) << where;
    EXPECT_EQ(reduction.flagDisagrees, c.disagrees) << where;
  }
}

struct WarningCase {
  std::string name;
  std::vector<SightInput> sights;                              // the run starts at A, 10.0000, line 1
  std::vector<std::pair<std::int32_t, std::string>> warnings;  // line and a part of the text
  std::vector<std::optional<double>> heights;
  bool complete;
};

TEST(Reduction, SequencesThatDoNotFitAreWarnedAndNotReduced) {
  const std::vector<WarningCase> cases = {
      // The orphan has no height; the set-up after it is reduced:
      //   C = 10.0000 + 1.0000 - 0.5000 = 10.5000
      {"fore sight first",
       {{3, "B", "FS", 1.0, 10.0}, {4, "A", "BS", 1.0, 10.0}, {5, "C", "FS", 0.5, 10.0}},
       {{3, "fore sight on B with no back sight before it"}},
       {kNone, 10.0000, 10.5000},
       true},
      {"intermediate first",
       {{3, "P", "IS", 1.0, 10.0}, {4, "A", "BS", 1.0, 10.0}, {5, "C", "FS", 0.5, 10.0}},
       {{3, "intermediate sight on P with no back sight before it"}},
       {kNone, 10.0000, 10.5000},
       true},
      {"intermediate after the fore sight",
       {{3, "A", "BS", 1.0, 10.0}, {4, "C", "FS", 0.5, 10.0}, {5, "P", "IS", 1.0, 10.0}},
       {{5, "intermediate sight on P with no back sight before it"}},
       {10.0000, 10.5000, kNone},
       true},
      {"second back sight",
       {{3, "A", "BS", 1.0, 10.0}, {4, "A", "BS", 1.1, 10.0}, {5, "C", "FS", 0.5, 10.0}},
       {{4, "second back sight in the set-up begun at line 3"}},
       {kNone, kNone, kNone},
       false},
      // The chain is broken: the next set-up, though it fits, has no heights.
      {"broken chain",
       {{3, "A", "BS", 1.0, 10.0},
        {4, "A", "BS", 1.1, 10.0},
        {5, "C", "FS", 0.5, 10.0},
        {6, "C", "BS", 1.0, 10.0},
        {7, "D", "FS", 0.5, 10.0}},
       {{4, "second back sight"}},
       {kNone, kNone, kNone, kNone, kNone},
       false},
      {"three back readings",
       {{3, "A", "BS1", 1.0, 10.0},
        {4, "A", "BS2", 1.0, 10.0},
        {5, "A", "BS2", 1.0, 10.0},
        {6, "B", "FS1", 0.5, 10.0},
        {7, "B", "FS2", 0.5, 10.0}},
       {{5, "third back reading in the set-up begun at line 3"}},
       {kNone, kNone, kNone, kNone, kNone},
       false},
      {"fore point renamed in the set-up",
       {{3, "A", "BS1", 1.0, 10.0}, {4, "B", "FS1", 0.5, 10.0}, {5, "C", "FS2", 0.5, 10.0}, {6, "A", "BS2", 1.0, 10.0}},
       {{5, "fore sight on C, but the set-up's fore point is B"}},
       {kNone, kNone, kNone, kNone},
       false},
      {"back point renamed in the set-up",
       {{3, "A", "BS1", 1.0, 10.0}, {4, "B", "FS1", 0.5, 10.0}, {5, "B", "FS2", 0.5, 10.0}, {6, "X", "BS2", 1.0, 10.0}},
       {{6, "back sight on X, but the set-up's back point is A"}},
       {kNone, kNone, kNone, kNone},
       false},
      {"back point is not the last point",
       {{3, "X", "BS", 1.0, 10.0}, {4, "C", "FS", 0.5, 10.0}},
       {{3, "back sight on X, but the run's last point is A"}},
       {kNone, kNone},
       false},
      {"order FBFB",
       {{3, "B", "FS1", 0.5, 10.0}, {4, "A", "BS1", 1.0, 10.0}, {5, "B", "FS2", 0.5, 10.0}, {6, "A", "BS2", 1.0, 10.0}},
       {{6, "readings in the order FBFB"}},
       {kNone, kNone, kNone, kNone},
       false},
      {"numbers out of order",
       {{3, "A", "BS2", 1.0, 10.0}, {4, "B", "FS1", 0.5, 10.0}, {5, "B", "FS2", 0.5, 10.0}, {6, "A", "BS1", 1.0, 10.0}},
       {{3, "BS2 is reading 1 of its kind"}, {6, "BS1 is reading 2 of its kind"}},
       {kNone, kNone, kNone, kNone},
       false},
      {"unnumbered label in a paired set-up",
       {{3, "A", "BS1", 1.0, 10.0}, {4, "B", "FS", 0.5, 10.0}, {5, "B", "FS2", 0.5, 10.0}, {6, "A", "BS2", 1.0, 10.0}},
       {{4, "unnumbered label FS in the set-up begun at line 3"}},
       {kNone, kNone, kNone, kNone},
       false},
      {"numbered label in a single set-up",
       {{3, "A", "BS", 1.0, 10.0}, {4, "B", "FS1", 0.5, 10.0}},
       {{4, "numbered label FS1 in the set-up begun at line 3"}},
       {kNone, kNone},
       false},
      {"set-up without a fore sight",
       {{3, "A", "BS", 1.0, 10.0}, {4, "P", "IS", 0.5, 10.0}},
       {{3, "set-up begun here has no fore sight"}},
       {kNone, kNone},
       false},
      {"paired set-up incomplete",
       {{3, "A", "BS1", 1.0, 10.0}, {4, "B", "FS1", 0.5, 10.0}, {5, "B", "FS2", 0.5, 10.0}},
       {{3, "incomplete: 1 back and 2 fore readings"}},
       {kNone, kNone, kNone},
       false},
      {"back sight without a reading",
       {{3, "A", "BS", std::nullopt, 10.0}, {4, "C", "FS", 0.5, 10.0}},
       {{3, "back sight on A has no reading"}},
       {kNone, kNone},
       false},
      // Only the intermediate lacks its height: C = 10.0000 + 1.0000 - 0.5000
      {"intermediate without a reading",
       {{3, "A", "BS", 1.0, 10.0}, {4, "P", "IS", std::nullopt, 5.0}, {5, "C", "FS", 0.5, 10.0}},
       {{4, "intermediate sight on P has no reading"}},
       {10.0000, kNone, 10.5000},
       true},
      {"unknown label",
       {{3, "A", "BS", 1.0, 10.0}, {4, "C", "CHK", 0.5, 10.0}, {5, "C", "FS", 0.5, 10.0}},
       {{4, "label 'CHK' is not a back, fore, intermediate or fixed sight"}},
       {10.0000, kNone, 10.5000},
       true},
      // Damaged values are missing ones, and the warning gives them.
      {"back sight with a reading that is no number",
       {{3, "A", "BS", std::numeric_limits<double>::infinity(), 10.0}, {4, "C", "FS", 0.5, 10.0}},
       {{3, "back sight on A has a damaged reading, Infinity (not a finite number); the set-up is not reduced"}},
       {kNone, kNone},
       false},
      {"fore sight with a reading beyond any staff",
       {{3, "A", "BS", 1.0, 10.0}, {4, "C", "FS", 1e21, 10.0}},
       {{4, "fore sight on C has a damaged reading, 1e+21 (1000 km or more)"}},
       {kNone, kNone},
       false},
      {"intermediate with a reading that is no number",
       {{3, "A", "BS", 1.0, 10.0}, {4, "P", "IS", std::nan(""), 5.0}, {5, "C", "FS", 0.5, 10.0}},
       {{4, "intermediate sight on P has a damaged reading, NaN (not a finite number): no height"}},
       {10.0000, kNone, 10.5000},
       true},
      {"fore sight with a distance below zero",
       {{3, "A", "BS", 1.0, 10.0}, {4, "C", "FS", 0.5, -50.2}},
       {{4, "fore sight on C has a damaged distance, -50.2 (below zero): the set-up's distances are unknown"}},
       {10.0000, 10.5000},
       true},
      {"intermediate with a distance below zero",
       {{3, "A", "BS", 1.0, 10.0}, {4, "P", "IS", 0.5, -5.0}, {5, "C", "FS", 0.5, 10.0}},
       {{4, "intermediate sight on P has a damaged distance, -5 (below zero): it has no place along the run"}},
       {10.0000, 10.5000, 10.5000},
       true},
      // A reading below zero is no damage: a staff held upside down.
      // P = 11.0000 - (-0.5000) = 11.5000
      {"reading below zero",
       {{3, "A", "BS", 1.0, 10.0}, {4, "P", "IS", -0.5, 5.0}, {5, "C", "FS", 0.5, 10.0}},
       {},
       {10.0000, 11.5000, 10.5000},
       true},
      // Heights need no distances; the warning says what is lost.
      {"fore sight without a distance",
       {{3, "A", "BS", 1.0, 10.0}, {4, "C", "FS", 0.5, std::nullopt}},
       {{4, "fore sight on C has no distance"}},
       {10.0000, 10.5000},
       true},
  };
  for (const WarningCase& c : cases) {
    const RunReduction reduction = ReduceRun({1, "A", 10.0, false, c.sights});
    ASSERT_EQ(reduction.warnings.size(), c.warnings.size())
        << c.name << ": first warning: " << (reduction.warnings.empty() ? "none" : reduction.warnings[0].text);
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(reduction.warnings[i].line, c.warnings[i].first) << c.name << ": " << reduction.warnings[i].text;
      EXPECT_NE(reduction.warnings[i].text.find(c.warnings[i].second), std::string::npos)
          << c.name << ": " << reduction.warnings[i].text;
    }
    ExpectHeights(reduction, c.heights, c.name);
    EXPECT_EQ(reduction.complete, c.complete) << c.name;
  }
}

// A run cut short by a cancelled import: the set-up still open was not
// read to its end, which is no misfit.
TEST(Reduction, ASetupCutShortIsNotReducedWithoutAWarning) {
  // A -> B: 10.0000 + 1.0000 - 0.5000 = 10.5000; the set-up from B has only its back sight.
  const RunInput run{
      1, "A", 10.0, false, {{3, "A", "BS", 1.0, 10.0}, {4, "B", "FS", 0.5, 10.0}, {5, "B", "BS", 1.2, 10.0}}};
  const RunReduction cut = ReduceRun(run, true);
  EXPECT_TRUE(cut.warnings.empty()) << cut.warnings.front().text;
  ExpectHeights(cut, {10.0000, 10.5000, kNone}, "cut short");
  EXPECT_FALSE(cut.complete);
  // Read to its end, the same run has a set-up without a fore sight.
  const RunReduction whole = ReduceRun(run);
  ASSERT_EQ(whole.warnings.size(), 1u);
  EXPECT_EQ(whole.warnings[0].line, 5);
  EXPECT_NE(whole.warnings[0].text.find("set-up begun here has no fore sight"), std::string::npos);
}

// Start A 20.0000, two set-ups:
//   A -> B: back 1.0000 (40 m), fore 1.5000 (38 m): B = 20.0000 + 1.0000 - 1.5000 = 19.5000
//   B -> END: back 1.2000 (35 m), fore 0.6990 (37 m): END = 19.5000 + 1.2000 - 0.6990 = 20.0010
// Sums: back 1.0000 + 1.2000 = 2.2000, fore 1.5000 + 0.6990 = 2.1990, difference 0.0010 = 20.0010 - 20.0000.
// Length 40 + 38 + 35 + 37 = 150 m = 0.150 km; sqrt(0.150) = 0.38730.
// Imbalances +2 m and -2 m, accumulated +2 m and 0 m.
// The input views `end`, which must outlive it.
RunInput TwoSetupRun(std::string_view end) {
  return {1,
          "A",
          20.0,
          false,
          {{3, "A", "BS", 1.0000, 40.0},
           {4, "B", "FS", 1.5000, 38.0},
           {6, "B", "BS", 1.2000, 35.0},
           {7, end, "FS", 0.6990, 37.0}}};
}

struct CheckCase {
  std::string name;
  std::string end;  // the closing point's name
  KnownHeights known;
  CheckSettings settings;
  KnownSource source;
  std::optional<double> misclosure;  // metres
  std::optional<double> allowed;     // metres
  std::optional<bool> within;
};

TEST(RunChecks, MisclosureAndToleranceAgreeWithHandCalculation) {
  const std::vector<CheckCase> cases = {
      // A loop: 20.0010 - 20.0000 = +1.0 mm; allowed 12 x 0.38730 = 4.6476 mm, 4.6 to a tenth.
      {"loop", "A", {}, {12.0, std::nullopt}, KnownSource::kLoop, 0.0010, 0.0046, true},
      // A loop from a known start is reduced from it and closes on it:
      // 20.0030 + 0.0010 - 20.0030 = +1.0 mm.
      {"loop with known start",
       "A",
       {{"A", {20.0030, "--known"}}},
       {},
       KnownSource::kKnownHeights,
       0.0010,
       0.0046,
       true},
      // Known C 19.9900: 20.0010 - 19.9900 = +11.0 mm > 4.6476 mm.
      {"known, outside", "C", {{"C", {19.9900, "--known"}}}, {}, KnownSource::kKnownHeights, 0.0110, 0.0046, false},
      // Known C 20.0000: +1.0 mm, within 4.6476 mm ...
      {"known, within", "C", {{"C", {20.0000, "--known"}}}, {}, KnownSource::kKnownHeights, 0.0010, 0.0046, true},
      // ... but not within 2 mm per root km: 2 x 0.38730 = 0.7746 mm, 0.8 to a tenth.
      {"known, tight tolerance",
       "C",
       {{"C", {20.0000, "--known"}}},
       {2.0, std::nullopt},
       KnownSource::kKnownHeights,
       0.0010,
       0.0008,
       false},
      // A misclosure below zero is outside just as one above: 20.0010 - 20.0100 = -9.0 mm.
      {"known, outside below",
       "C",
       {{"C", {20.0100, "--known"}}},
       {},
       KnownSource::kKnownHeights,
       -0.0090,
       0.0046,
       false},
      {"nothing known",
       "C",
       {{"B", {19.5, "--known"}}},
       {},
       KnownSource::kNone,
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  for (const CheckCase& c : cases) {
    RunInput run = TwoSetupRun(c.end);
    const double start = TakeKnownStart(run, c.known).from.empty() ? 0.0 : 0.0030;
    const RunReduction reduction = ReduceRun(run);
    const RunChecks checks = CheckRun(run, reduction, c.known, c.settings);
    EXPECT_EQ(checks.setups, 2u) << c.name;
    EXPECT_NEAR(checks.sumBack, 2.2000, kMetres) << c.name;
    EXPECT_NEAR(checks.sumFore, 2.1990, kMetres) << c.name;
    EXPECT_NEAR(checks.riseMinusFall, 0.0010, kMetres) << c.name;
    ASSERT_TRUE(checks.heightChange) << c.name;
    EXPECT_NEAR(*checks.heightChange, 0.0010, kMetres) << c.name;
    ASSERT_TRUE(checks.distance) << c.name;
    EXPECT_NEAR(*checks.distance, 150.0, 1e-9) << c.name;
    EXPECT_EQ(checks.closingPoint, c.end) << c.name;
    EXPECT_NEAR(*checks.closingHeight, 20.0010 + start, kMetres) << c.name;
    EXPECT_EQ(checks.knownSource, c.source) << c.name;
    EXPECT_EQ(checks.misclosure.has_value(), c.misclosure.has_value()) << c.name;
    if (c.misclosure) {
      EXPECT_NEAR(*checks.misclosure, *c.misclosure, kMetres) << c.name;
    }
    EXPECT_EQ(checks.allowed.has_value(), c.allowed.has_value()) << c.name;
    if (c.allowed) {
      EXPECT_NEAR(*checks.allowed, *c.allowed, 0.0000001) << c.name;
    }
    EXPECT_EQ(checks.withinTolerance, c.within) << c.name;
  }
}

// Equal quantities print equally: the sums of the readings and the change of
// height are made exactly, so their difference and the change are the same
// number. A paired set-up BFFB from A 71.4025:
//   backs 0.7098, 0.7099: mean 0.70985; fores 2.9845, 2.9845: mean 2.9845
//   back - fore = 0.70985 - 2.9845 = -2.27465
//   B = 71.4025 + 0.70985 - 2.9845 = 69.12785; change 69.12785 - 71.4025 = -2.27465
// Added up in doubles, the first printed -2.2747 and the second -2.2746.
TEST(RunChecks, SumsAndChangeOfHeightAreExactlyEqual) {
  const RunInput run{1,
                     "A",
                     71.4025,
                     true,
                     {{3, "A", "BS1", 0.7098, 20.0},
                      {4, "B", "FS1", 2.9845, 20.0},
                      {5, "B", "FS2", 2.9845, 20.0},
                      {6, "A", "BS2", 0.7099, 20.0}}};
  const RunReduction reduction = ReduceRun(run);
  const RunChecks checks = CheckRun(run, reduction, {}, {});
  ASSERT_TRUE(checks.heightChange);
  EXPECT_EQ(checks.riseMinusFall, *checks.heightChange);
  EXPECT_NEAR(checks.riseMinusFall, -2.27465, 1e-12);
  EXPECT_NEAR(*checks.closingHeight, 69.12785, 1e-12);
}

// A figure as printed, in whole tenths of a millimetre.
long TenthsOfAMillimetre(double metres) { return std::lround(metres * 10000.0); }

// The verdict compares the misclosure and the allowed size as they are
// printed, to a tenth of a millimetre.

TEST(RunChecks, VerdictAgreesWithThePrintedFigures) {
  struct Case {
    std::string name;
    double known;  // of B
    double toleranceMm;
    double misclosure;  // metres, to a tenth of a millimetre
    double allowed;
    bool within;
  };
  // One set-up from A 15.0891: B = 15.0891 + 2.3651 - 0.7067 = 16.7475, over
  // 125 + 125 m = 0.25 km (sqrt 0.5). Added up in doubles, B less its known
  // height 16.7415 came to 6.0 mm and 2e-16 m more.
  const std::vector<Case> cases = {
      // +6.0 mm against 12 x 0.5 = 6.0 mm: within.
      {"equal", 16.7415, 12.0, 0.0060, 0.0060, true},
      // -6.0 mm against 6.0 mm: within.
      {"equal, below", 16.7535, 12.0, -0.0060, 0.0060, true},
      // +6.0 mm against 11.94 x 0.5 = 5.97 mm, printed 6.0: within, as printed.
      {"allowed rounds up to it", 16.7415, 11.94, 0.0060, 0.0060, true},
      // +6.1 mm against 6.0 mm: outside.
      {"a tenth more", 16.7414, 12.0, 0.0061, 0.0060, false},
      // -6.1 mm against 6.0 mm: outside.
      {"a tenth more, below", 16.7536, 12.0, -0.0061, 0.0060, false},
  };
  const RunInput run{1, "A", 15.0891, false, {{3, "A", "BS", 2.3651, 125.0}, {4, "B", "FS", 0.7067, 125.0}}};
  const RunReduction reduction = ReduceRun(run);
  for (const Case& c : cases) {
    const RunChecks checks = CheckRun(run, reduction, {{"B", {c.known, "--known"}}}, {c.toleranceMm, std::nullopt});
    ASSERT_TRUE(checks.misclosure && checks.allowed) << c.name;
    EXPECT_EQ(TenthsOfAMillimetre(*checks.misclosure), TenthsOfAMillimetre(c.misclosure)) << c.name;
    EXPECT_EQ(TenthsOfAMillimetre(*checks.allowed), TenthsOfAMillimetre(c.allowed)) << c.name;
    EXPECT_EQ(checks.withinTolerance, c.within) << c.name;
  }
}

// A run is reduced from its start's known height when it has one: the
// two-set-up run above rises 0.0010 m from A to its end.
TEST(RunChecks, TheRunIsReducedFromItsStartsKnownHeight) {
  struct Case {
    std::string name;
    bool startInFile;                       // the run start names A (else the plug-in left it out)
    std::optional<double> fileStartHeight;  // of A, in the run start
    std::string end;
    KnownHeights known;
    double reducedFrom;
    std::string from;                  // TakeKnownStart's source
    std::string warning;               // a part of its warning; empty: none
    std::optional<double> misclosure;  // metres
    bool reducedFromAssumedZero;
  };
  const std::vector<Case> cases = {
      // 20.0001 is a tenth of a millimetre off: the known height, without a word.
      // 20.0001 + 0.0010 - 20.0011 = 0.
      {"file agrees",
       true,
       20.0,
       "C",
       {{"A", {20.0001, "--known"}}, {"C", {20.0011, "--known"}}},
       20.0001,
       "",
       "",
       0.0,
       false},
      // 82 mm off: reduced from 20.0820, with a warning that gives both;
      // 20.0820 + 0.0010 - 20.0830 = 0.
      {"file disagrees",
       true,
       20.0,
       "C",
       {{"A", {20.0820, "--known"}}, {"C", {20.0830, "--known"}}},
       20.0820,
       "--known",
       "the run starts at A with a height of 20.0000 m, but its known height is 20.0820 m (--known): the run is "
       "reduced from the known height",
       0.0,
       false},
      // No start in the file: the first back sight's point, A, starts the run,
      // from its known height (from 0, C came out 20.0010 - 0.0010 m below its own).
      {"no start height, known",
       false,
       std::nullopt,
       "C",
       {{"A", {20.0, "--known"}}, {"C", {20.0010, "--known"}}},
       20.0,
       "--known",
       "",
       0.0,
       false},
      // Nothing known of the start: from 0, and C's known height is not compared.
      {"no start height, unknown",
       false,
       std::nullopt,
       "C",
       {{"C", {20.0010, "--known"}}},
       0.0,
       "",
       "",
       std::nullopt,
       true},
      // A loop closes on the height it was reduced from: 20.0030 + 0.0010 - 20.0030 = +1.0 mm.
      {"loop from a known start",
       true,
       20.0,
       "A",
       {{"A", {20.0030, "--known"}}},
       20.0030,
       "--known",
       "known height is 20.0030 m",
       0.0010,
       false},
      // A loop from 0 closes on 0: +1.0 mm.
      {"loop from 0", false, std::nullopt, "A", {}, 0.0, "", "", 0.0010, false},
  };
  for (const Case& c : cases) {
    RunInput run = TwoSetupRun(c.end);
    if (!c.startInFile) run.startName = {};
    run.startHeight = c.fileStartHeight;
    const KnownStart start = TakeKnownStart(run, c.known);
    EXPECT_EQ(start.from, c.from) << c.name;
    EXPECT_EQ(start.warning.has_value(), !c.warning.empty()) << c.name;
    if (start.warning && !c.warning.empty()) {
      EXPECT_EQ(start.warning->line, 1) << c.name;
      EXPECT_NE(start.warning->text.find(c.warning), std::string::npos) << c.name << ": " << start.warning->text;
    }
    const RunReduction reduction = ReduceRun(run);
    EXPECT_NEAR(reduction.startHeight, c.reducedFrom, kMetres) << c.name;
    const RunChecks checks = CheckRun(run, reduction, c.known, {});
    ASSERT_TRUE(checks.closingHeight) << c.name;
    EXPECT_NEAR(*checks.closingHeight, c.reducedFrom + 0.0010, kMetres) << c.name;
    EXPECT_EQ(checks.misclosure.has_value(), c.misclosure.has_value()) << c.name;
    if (checks.misclosure && c.misclosure) {
      EXPECT_NEAR(*checks.misclosure, *c.misclosure, kMetres) << c.name;
    }
    EXPECT_EQ(checks.reducedFromAssumedZero, c.reducedFromAssumedZero) << c.name;
  }
}

TEST(RunChecks, ImbalancesAccumulateAndExceedTheLimit) {
  struct Case {
    std::optional<double> limit;
    std::vector<bool> exceeded;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, {false, false}}, {2.5, {false, false}}, {1.5, {true, true}}}) {
    const RunInput run = TwoSetupRun("A");
    const RunChecks checks = CheckRun(run, ReduceRun(run), {}, {12.0, c.limit});
    const std::string name = "limit " + (c.limit ? std::to_string(*c.limit) : std::string("none"));
    ASSERT_EQ(checks.setupChecks.size(), 2u) << name;
    EXPECT_NEAR(*checks.setupChecks[0].imbalance, 2.0, 1e-9) << name;
    EXPECT_NEAR(*checks.setupChecks[0].accumulatedImbalance, 2.0, 1e-9) << name;
    EXPECT_NEAR(*checks.setupChecks[1].imbalance, -2.0, 1e-9) << name;
    EXPECT_NEAR(*checks.setupChecks[1].accumulatedImbalance, 0.0, 1e-9) << name;
    EXPECT_NEAR(*checks.accumulatedImbalance, 0.0, 1e-9) << name;
    std::size_t count = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(checks.setupChecks[i].imbalanceExceeded, c.exceeded[i]) << name << ", set-up " << i;
      if (c.exceeded[i]) ++count;
    }
    EXPECT_EQ(checks.imbalancesExceeded, count) << name;
  }
}

TEST(RunChecks, RunsThatCannotCloseHaveNoMisclosure) {
  // A broken run: no closing height, no misclosure, even with the point known.
  RunInput broken = TwoSetupRun("C");
  broken.sights[2].name = "X";
  RunChecks checks = CheckRun(broken, ReduceRun(broken), {{"C", {20.0, "--known"}}}, {});
  EXPECT_FALSE(checks.closingHeight);
  EXPECT_FALSE(checks.misclosure);
  EXPECT_EQ(checks.reducedSetups, 1u);
  // Readings of the reduced set-up only: 1.0000 and 1.5000.
  EXPECT_NEAR(checks.sumBack, 1.0000, kMetres);
  EXPECT_NEAR(checks.sumFore, 1.5000, kMetres);

  // A distance missing: the misclosure stands, the allowed size cannot.
  RunInput noDistance = TwoSetupRun("C");
  noDistance.sights[3].distance.reset();
  checks = CheckRun(noDistance, ReduceRun(noDistance), {{"C", {20.0, "--known"}}}, {});
  ASSERT_TRUE(checks.misclosure);
  EXPECT_NEAR(*checks.misclosure, 0.0010, kMetres);
  EXPECT_FALSE(checks.distance);
  EXPECT_FALSE(checks.allowed);
  EXPECT_FALSE(checks.withinTolerance);
}

}  // namespace
}  // namespace Levelview
