// The examples reduce to the heights, sums and misclosures worked out by hand
// below, checked against the known heights in examples/benchmarks.csv.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/levelview/example_runs.h"
#include "tools/levelview/known_heights.h"
#include "tools/levelview/reduction.h"
#include "tools/levelview/run_checks.h"

namespace Levelview {
namespace {

constexpr double kMetres = 0.00005;  // within a twentieth of a millimetre
constexpr std::optional<double> kNone;

struct RunWant {
  std::vector<std::optional<double>> heights;  // one per sight, in file order
  std::size_t setups;
  double sumBack;
  double sumFore;
  double distance;  // metres
  std::string closingPoint;
  double closingHeight;
  std::optional<double> knownHeight;
  std::optional<double> misclosure;  // metres
  std::optional<double> allowed;     // metres
  std::optional<bool> within;
  std::vector<std::int32_t> warningLines;
  std::vector<double> imbalances;  // per set-up, metres
};

struct ExampleCase {
  std::string file;
  std::vector<RunWant> runs;
};

std::vector<ExampleCase> Examples() {
  return {
      // Start BM01 102.3450.
      //   1: HC 102.3450 + 1.4235 = 103.7685; TP01 = 103.7685 - 1.0812 = 102.6873
      //   2: HC 102.6873 + 1.6620 = 104.3493; P101 = 104.3493 - 2.0144 = 102.3349,
      //      P102 = 104.3493 - 1.9870 = 102.3623, TP02 = 104.3493 - 0.9915 = 103.3578
      //   3: HC 103.3578 + 1.3307 = 104.6885; BM02 = 104.6885 - 1.9021 = 102.7864
      // Sums: back 1.4235 + 1.6620 + 1.3307 = 4.4162, fore 1.0812 + 0.9915 + 1.9021 = 3.9748,
      //   difference 0.4414 = 102.7864 - 102.3450.
      // Length 25.30 + 24.90 + 30.10 + 29.80 + 27.50 + 27.20 = 164.80 m.
      // BM02 known 102.7843: misclosure +2.1 mm; allowed 12 x sqrt(0.1648) = 12 x 0.40596 = 4.8715 mm: within.
      {"plain-run.sdr",
       {{{102.3450, 102.6873, 102.6873, 102.3349, 102.3623, 103.3578, 103.3578, 102.7864},
         3,
         4.4162,
         3.9748,
         164.80,
         "BM02",
         102.7864,
         102.7843,
         0.0021,
         0.0048715,
         true,
         {},
         {0.40, 0.30, 0.30}}}},
      // Start BM07 87.9120, BFFB.
      //   1: backs 1.2201, 1.2199, mean 1.2200; fores 1.5533, 1.5529, mean 1.5531
      //      pairs 1.2201 - 1.5533 = -0.3332, 1.2199 - 1.5529 = -0.3330: spread -0.2 mm
      //      HC 87.9120 + 1.2200 = 89.1320; TP1 = 89.1320 - 1.5531 = 87.5789
      //   2: backs 1.4410, 1.4408, mean 1.4409; fores 1.0986, 1.0982, mean 1.0984
      //      pairs 0.3424, 0.3426: spread -0.2 mm
      //      HC 87.5789 + 1.4409 = 89.0198; BM08 = 89.0198 - 1.0984 = 87.9214
      // Sums: back 1.2200 + 1.4409 = 2.6609, fore 1.5531 + 1.0984 = 2.6515, difference 0.0094.
      // Length 20.05 + 20.10 + 22.35 + 22.40 = 84.90 m.
      // BM08 known 87.9230: misclosure -1.6 mm; allowed 12 x sqrt(0.0849) = 12 x 0.29138 = 3.4965 mm: within.
      {"paired-bffb.sdr",
       {{{87.9120, 87.5789, 87.5789, 87.9120, 87.5789, 87.9214, 87.9214, 87.5789},
         2,
         2.6609,
         2.6515,
         84.90,
         "BM08",
         87.9214,
         87.9230,
         -0.0016,
         0.0034965,
         true,
         {},
         {-0.05, -0.05}}}},
      // Start BM10 45.2170, a loop.
      //   1: HC 45.2170 + 1.5842 = 46.8012; TP1 = 46.8012 - 0.8127 = 45.9885
      //   2: HC 45.9885 + 1.2290 = 47.2175; RP5 (fixed) = 47.2175 - 0.4315 = 46.7860,
      //      TP2 = 47.2175 - 1.9563 = 45.2612
      //   3: HC 45.2612 + 0.9871 = 46.2483; TP3 = 46.2483 - 2.3014 = 43.9469
      //   4: HC 43.9469 + 2.0548 = 46.0017; BM10 = 46.0017 - 0.7860 = 45.2157
      // Sums: back 1.5842 + 1.2290 + 0.9871 + 2.0548 = 5.8551,
      //   fore 0.8127 + 1.9563 + 2.3014 + 0.7860 = 5.8564, difference -0.0013.
      // Length 64.30 + 57.70 + 69.20 + 61.60 = 252.80 m.
      // BM10 45.2170: misclosure -1.3 mm; allowed 12 x sqrt(0.2528) = 12 x 0.50279 = 6.0335 mm: within.
      {"closed-loop.sdr",
       {{{45.2170, 45.9885, 45.9885, 46.7860, 45.2612, 45.2612, 43.9469, 43.9469, 45.2157},
         4,
         5.8551,
         5.8564,
         252.80,
         "BM10",
         45.2157,
         45.2170,
         -0.0013,
         0.0060335,
         true,
         {},
         {0.50, -0.50, 0.80, -0.60}}}},
      // Start BM30 12.4800.
      //   1: HC 12.4800 + 1.8820 = 14.3620; TP1 = 14.3620 - 0.9545 = 13.4075
      //   2: HC 13.4075 + 0.7712 = 14.1787; K1 = 14.1787 - 1.2040 = 12.9747,
      //      TP2 = 14.1787 - 1.5236 = 12.6551
      //   3: HC 12.6551 + 1.9904 = 14.6455; BM31 = 14.6455 - 1.6020 = 13.0435
      // Sums: back 1.8820 + 0.7712 + 1.9904 = 4.6436, fore 0.9545 + 1.5236 + 1.6020 = 4.0801,
      //   difference 0.5635 = 13.0435 - 12.4800.
      // Length 80.00 + 89.50 + 84.40 = 253.90 m.
      // BM31 known 13.0310: misclosure +12.5 mm; allowed 12 x sqrt(0.2539) = 12 x 0.50388 = 6.0466 mm: outside.
      {"fails-tolerance.sdr",
       {{{12.4800, 13.4075, 13.4075, 12.9747, 12.6551, 12.6551, 13.0435},
         3,
         4.6436,
         4.0801,
         253.90,
         "BM31",
         13.0435,
         13.0310,
         0.0125,
         0.0060466,
         false,
         {},
         {0.40, 0.50, 12.20}}}},
      // Run 1, start BM21 54.6180.
      //   1: HC 54.6180 + 0.9871 = 55.6051; K1 = 55.6051 - 1.7345 = 53.8706,
      //      TP1 = 55.6051 - 2.1102 = 53.4949
      //   2: HC 53.4949 + 1.3390 = 54.8339; the CHK reading has no height (line 10);
      //      BM22 = 54.8339 - 1.2044 = 53.6295
      // Sums: back 0.9871 + 1.3390 = 2.3261, fore 2.1102 + 1.2044 = 3.3146, difference -0.9885.
      // Length 18.60 + 18.45 + 21.10 + 21.30 = 79.45 m.
      // BM22 known 53.6302: misclosure -0.7 mm; allowed 12 x sqrt(0.07945) = 12 x 0.28187 = 3.3824 mm: within.
      // Run 2, start TBM3 without a height: from 0, a loop.
      //   HC 0 + 1.5120 = 1.5120; K2 = 1.5120 - 1.6618 = -0.1498; TBM3 = 1.5120 - 1.5121 = -0.0001
      // Length 32.00 m; misclosure -0.1 mm; allowed 12 x sqrt(0.032) = 12 x 0.17889 = 2.1466 mm: within.
      {"crlf-ctrl-z.sdr",
       {{{54.6180, 53.8706, 53.4949, 53.4949, kNone, 53.6295},
         2,
         2.3261,
         3.3146,
         79.45,
         "BM22",
         53.6295,
         53.6302,
         -0.0007,
         0.0033824,
         true,
         {10},
         {0.15, -0.20}},
        {{0.0000, -0.1498, -0.0001},
         1,
         1.5120,
         1.5121,
         32.00,
         "TBM3",
         -0.0001,
         0.0,
         -0.0001,
         0.0021466,
         true,
         {},
         {0.0}}}},
  };
}

TEST(Examples, ReduceAsWorkedOutByHand) {
  const std::string examples = std::string(TOLVAREN_SOURCE_DIR) + "/examples/";
  std::ifstream controlFile(examples + "benchmarks.csv", std::ios::binary);
  std::stringstream control;
  control << controlFile.rdbuf();
  KnownHeights known;
  ASSERT_EQ(AddControlFile("benchmarks.csv", control.str(), known), "");

  for (const ExampleCase& example : Examples()) {
    const std::vector<ExampleRun> runs = ReadExampleRuns(examples + example.file);
    ASSERT_EQ(runs.size(), example.runs.size()) << example.file;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const RunWant& want = example.runs[r];
      const std::string name = example.file + " run " + std::to_string(r + 1);
      const RunReduction reduction = ReduceRun(runs[r].input);
      const RunChecks checks = CheckRun(runs[r].input, reduction, known, {});

      ASSERT_EQ(reduction.sights.size(), want.heights.size()) << name;
      for (std::size_t i = 0; i < want.heights.size(); ++i) {
        const auto& got = reduction.sights[i].height;
        ASSERT_EQ(got.has_value(), want.heights[i].has_value()) << name << ", sight " << i;
        if (got) {
          EXPECT_NEAR(*got, *want.heights[i], kMetres) << name << ", sight " << i;
        }
      }
      std::vector<std::int32_t> warningLines;
      for (const ReductionWarning& warning : reduction.warnings) warningLines.push_back(warning.line);
      EXPECT_EQ(warningLines, want.warningLines) << name;
      EXPECT_TRUE(reduction.complete) << name;
      EXPECT_FALSE(reduction.flagDisagrees) << name;
      EXPECT_EQ(checks.setups, want.setups) << name;
      EXPECT_NEAR(checks.sumBack, want.sumBack, kMetres) << name;
      EXPECT_NEAR(checks.sumFore, want.sumFore, kMetres) << name;
      EXPECT_NEAR(*checks.heightChange, want.sumBack - want.sumFore, kMetres) << name;
      EXPECT_NEAR(checks.distance.value_or(-1), want.distance, 1e-9) << name;
      EXPECT_EQ(checks.closingPoint, want.closingPoint) << name;
      EXPECT_NEAR(checks.closingHeight.value_or(-1), want.closingHeight, kMetres) << name;
      EXPECT_EQ(checks.knownHeight, want.knownHeight) << name;
      ASSERT_TRUE(checks.misclosure) << name;
      EXPECT_NEAR(*checks.misclosure, *want.misclosure, kMetres) << name;
      EXPECT_NEAR(checks.allowed.value_or(-1), *want.allowed, 0.00000005) << name;
      EXPECT_EQ(checks.withinTolerance, want.within) << name;
      ASSERT_EQ(checks.setupChecks.size(), want.imbalances.size()) << name;
      for (std::size_t s = 0; s < want.imbalances.size(); ++s) {
        EXPECT_NEAR(checks.setupChecks[s].imbalance.value_or(-1), want.imbalances[s], 1e-9) << name << ", set-up " << s;
      }
    }
  }
}

TEST(Examples, LoopClosesOnItsStartWithoutKnownHeights) {
  // The same figures as above, the known height now the run's own start.
  const auto runs = ReadExampleRuns(std::string(TOLVAREN_SOURCE_DIR) + "/examples/closed-loop.sdr");
  ASSERT_EQ(runs.size(), 1u);
  const RunChecks checks = CheckRun(runs[0].input, ReduceRun(runs[0].input), {}, {});
  EXPECT_EQ(checks.knownSource, KnownSource::kLoop);
  EXPECT_NEAR(*checks.misclosure, -0.0013, kMetres);
  EXPECT_EQ(checks.withinTolerance, true);
}

TEST(Examples, FailingRunFlagsItsUnbalancedSetup) {
  // Set-up 3 of fails-tolerance: 48.30 m back, 36.10 m fore, 12.20 m apart;
  // accumulated 0.40 + 0.50 + 12.20 = 13.10 m.
  const auto runs = ReadExampleRuns(std::string(TOLVAREN_SOURCE_DIR) + "/examples/fails-tolerance.sdr");
  ASSERT_EQ(runs.size(), 1u);
  const RunChecks checks = CheckRun(runs[0].input, ReduceRun(runs[0].input), {}, {12.0, 5.0});
  EXPECT_EQ(checks.imbalancesExceeded, 1u);
  EXPECT_TRUE(checks.setupChecks[2].imbalanceExceeded);
  EXPECT_NEAR(*checks.accumulatedImbalance, 13.10, 1e-9);
}

}  // namespace
}  // namespace Levelview
