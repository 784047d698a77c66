// The heights stage between the queue and a writer, as a recorded call log:
// run 0 passes at once; a run's points and warnings are held until the run
// ends and then come in their order with their heights, the reduction's
// warnings after the point of their line, the run's end with its levelling;
// the file's warning count includes the reduction's. Heights worked out by
// hand in the comments.
#include "tools/levelview/stages/heights_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/levelview/stages/stage_points.h"
#include "tools/levelview/output/measure_text.h"

namespace {

using namespace Levelview;

class LoggingReceiver final : public RecordReceiver {
 public:
  std::vector<std::string> log;

  void FileBegins(const FileHeading& file) override { log.push_back("file " + file.path); }
  void RunBegins(const RunHeading& run) override { log.push_back("run " + std::to_string(run.number)); }
  void PointCommitted(const PointRecord& point) override {
    log.push_back("point " + std::to_string(point.line) + " " + std::string(point.name) + " " +
                  (point.height ? MetresText(*point.height) : std::string("-")));
  }
  void RunEnds(const RunSummary& run) override {
    std::string line = "end " + std::to_string(run.number);
    if (run.levelling != nullptr) {
      const RunChecks& checks = run.levelling->checks;
      line += " setups " + std::to_string(checks.setups) + " closing " + checks.closingPoint + " misclosure " +
              (checks.misclosure ? MillimetresText(*checks.misclosure) : std::string("-")) + " other warnings " +
              std::to_string(run.levelling->otherWarnings.size());
    }
    log.push_back(line);
  }
  void Warning(const WarningRecord& warning) override {
    log.push_back("warning " + std::to_string(warning.line) + " " + warning.message);
  }
  void FileEnds(const FileSummary& file) override { log.push_back("file end " + std::to_string(file.warnings)); }
  void FileFailed(const std::string& path, const std::string& message) override {
    log.push_back("failed " + path + ": " + message);
  }
};

TEST(HeightStage, HoldsEachRunBackAndPassesItOnWithHeights) {
  LoggingReceiver log;
  const KnownHeights known = {{"B", {9.0010, "--known"}}};
  HeightStage stage(log, known, CheckSettings{}, nullptr);

  FileHeading file;
  file.path = "a.sdr";
  stage.FileBegins(file);
  // Run 0: a sight before the first run start passes at once, unreduced.
  RunHeading run;
  stage.RunBegins(run);
  stage.Warning({2, "a point before the first run start"});
  stage.PointCommitted(Sight(2, "X", "IS", 1.0, 5.0));
  RunSummary summary;
  summary.points = 1;
  stage.RunEnds(summary);
  EXPECT_EQ(log.log.size(), 5u);

  // Run 1 from A at 10: collimation 10 + 1.2 = 11.2; P = 11.2 - 0.7 = 10.5;
  // B = 11.2 - 2.2 = 9.0, 1 mm below its known 9.0010. Z has no label.
  run.number = 1;
  run.name = "JOB - A";
  stage.RunBegins(run);
  stage.PointCommitted(Start(3, "A", 10.0));
  stage.PointCommitted(Sight(5, "A", "BS", 1.2, 20.0));
  stage.Warning({6, "reading \"0.7m\" is not a plain decimal number"});
  stage.PointCommitted(Sight(6, "P", "IS", 0.7, 8.0));
  stage.PointCommitted(Sight(7, "Z", "", 1.5, 8.0));
  stage.PointCommitted(Sight(8, "B", "FS", 2.2, 20.0));
  const std::size_t beforeRunEnd = log.log.size();
  EXPECT_EQ(log.log.back(), "run 1") << "points and warnings are held until the run ends";
  summary.number = 1;
  summary.points = 5;
  stage.RunEnds(summary);
  stage.FileEnds(FileSummary{17, 1, 6, 1, 0, 2, false});

  const std::vector<std::string> want = {
      "file a.sdr",
      "run 0",
      "warning 2 a point before the first run start",
      "point 2 X -",
      "end 0",
      "run 1",
      "point 3 A 10.0000",
      "point 5 A 10.0000",
      "warning 6 reading \"0.7m\" is not a plain decimal number",
      "point 6 P 10.5000",
      "point 7 Z -",
      "warning 7 sight on Z has no label: no height",
      "point 8 B 9.0000",
      "end 1 setups 1 closing B misclosure -1.0 other warnings 1",
      "file end 3",
  };
  EXPECT_EQ(beforeRunEnd, 6u);
  EXPECT_EQ(log.log, want);
  EXPECT_EQ(stage.WarningsSent(), 1u);
}

TEST(HeightStage, ARunStartWithoutHeightIsReducedFromZero) {
  LoggingReceiver log;
  HeightStage stage(log, {}, CheckSettings{}, nullptr);
  FileHeading file;
  file.path = "b.sdr";
  stage.FileBegins(file);
  RunHeading run;
  run.number = 1;
  stage.RunBegins(run);
  // The plug-in dropped the start; 0 + 1.5 - 0.5 = 1.0.
  stage.PointCommitted(Sight(4, "A", "BS", 1.5, 10.0));
  stage.PointCommitted(Sight(5, "B", "FS", 0.5, 10.0));
  RunSummary summary;
  summary.number = 1;
  summary.points = 2;
  summary.dropped = 1;
  stage.RunEnds(summary);
  EXPECT_EQ(log.log, (std::vector<std::string>{"file b.sdr", "run 1", "point 4 A 0.0000", "point 5 B 1.0000",
                                               "end 1 setups 1 closing B misclosure - other warnings 0"}));
}

// Keeps every point and run summary, as a queue to another thread does.
class KeepingReceiver final : public RecordReceiver {
 public:
  std::vector<PointRecord> points;
  std::vector<RunSummary> runs;

  void FileBegins(const FileHeading& /*file*/) override {}
  void RunBegins(const RunHeading& /*run*/) override {}
  void PointCommitted(const PointRecord& point) override { points.push_back(point); }
  void RunEnds(const RunSummary& run) override { runs.push_back(run); }
  void Warning(const WarningRecord& /*warning*/) override {}
  void FileEnds(const FileSummary& /*file*/) override {}
  void FileFailed(const std::string& /*path*/, const std::string& /*message*/) override {}
};

TEST(HeightStage, AReducedRunKeptPastTheNextRunKeepsItsTextsAndChecks) {
  // Run 1 closes on the known B: 10 + 1.2 - 2.2 = 9.0, 1 mm below 9.0010.
  // Run 2 reuses the stage's room with other, longer names.
  KeepingReceiver kept;
  const KnownHeights known = {{"A", {10.0, "--known"}}, {"B", {9.0010, "--known"}}};
  HeightStage stage(kept, known, CheckSettings{}, nullptr);
  stage.FileBegins(FileHeading{"c.sdr", 0});
  RunHeading run;
  run.number = 1;
  stage.RunBegins(run);
  stage.PointCommitted(Start(3, "A", 10.0));
  stage.PointCommitted(Sight(4, "A", "BS", 1.2, 20.0));
  stage.PointCommitted(Sight(5, "B", "FS", 2.2, 20.0));
  RunSummary summary;
  summary.number = 1;
  stage.RunEnds(summary);
  run.number = 2;
  stage.RunBegins(run);
  stage.PointCommitted(Start(7, "STATION NORTH 1234", 50.0));
  stage.PointCommitted(Sight(8, "STATION NORTH 1234", "BS1", 1.0, 30.0));
  stage.PointCommitted(Sight(9, "STATION SOUTH 5678", "FS1", 1.0, 30.0));
  summary.number = 2;
  stage.RunEnds(summary);

  ASSERT_EQ(kept.runs.size(), 2u);
  ASSERT_NE(kept.runs[0].levelling, nullptr);
  const ReducedRun& first = *kept.runs[0].levelling;
  EXPECT_EQ(first.input.startName, "A");
  ASSERT_EQ(first.input.sights.size(), 2u);
  EXPECT_EQ(first.input.sights[0].name, "A");
  EXPECT_EQ(first.input.sights[0].label, "BS");
  EXPECT_EQ(first.input.sights[1].name, "B");
  EXPECT_EQ(first.input.sights[1].label, "FS");
  ASSERT_EQ(first.reduction.setups.size(), 1u);
  EXPECT_EQ(first.reduction.setups[0].backName, "A");
  EXPECT_EQ(first.reduction.setups[0].foreName, "B");
  // B's point record points to its closing check, which the summary keeps.
  ASSERT_EQ(kept.points.size(), 6u);
  ASSERT_NE(kept.points[2].knownPoint, nullptr);
  EXPECT_EQ(kept.points[2].knownPoint->point, "B");
  EXPECT_EQ(MillimetresText(kept.points[2].knownPoint->misclosure), "-1.0");
  EXPECT_EQ(kept.runs[1].levelling->input.sights[1].name, "STATION SOUTH 5678");
}

}  // namespace
