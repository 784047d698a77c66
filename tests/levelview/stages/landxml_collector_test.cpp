// The LandXML collector behind the heights stage: it passes every record on
// and keeps of each reduced run its sights with their roles, set-ups,
// readings and heights (the adjusted ones when asked), the start's height
// and the set-ups' mean back readings; a failed file keeps its place.
// Heights worked out by hand in the comments.
#include "tools/levelview/stages/landxml_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelling/known_heights.h"
#include "tests/levelview/stages/stage_points.h"
#include "tools/levelview/stages/heights_stage.h"

namespace {

using namespace Levelview;

class CountingReceiver final : public RecordReceiver {
 public:
  std::vector<std::string> log;
  void FileBegins(const FileHeading& file) override { log.push_back("file " + file.path); }
  void RunBegins(const RunHeading& run) override { log.push_back("run " + std::to_string(run.number)); }
  void PointCommitted(const PointRecord& point) override { log.push_back("point " + std::string(point.name)); }
  void RunEnds(const RunSummary& run) override { log.push_back("end " + std::to_string(run.number)); }
  void Warning(const WarningRecord& warning) override { log.push_back("warning " + warning.message); }
  void FileEnds(const FileSummary& /*file*/) override { log.push_back("file end"); }
  void FileFailed(const std::string& path, const std::string& /*message*/) override { log.push_back("failed " + path); }
};

// One file of one run, from A at 10: collimation 10 + 1.2 = 11.2, P at
// 11.2 - 0.7 = 10.5, B at 11.2 - 2.2 = 9.0; then 9.0 + 1.4 = 10.4, C at
// 10.4 - 0.4 = 10.0. Z has no label. Then a file that failed.
void SendJob(RecordReceiver& receiver) {
  FileHeading file;
  file.path = "a.sdr";
  receiver.FileBegins(file);
  RunHeading run;
  run.number = 1;
  run.name = "A TO C";
  receiver.RunBegins(run);
  receiver.PointCommitted(Start(3, "A", 10.0));
  receiver.PointCommitted(Sight(5, "A", "BS", 1.2, 20.0));
  receiver.PointCommitted(Sight(6, "P", "IS", 0.7, 8.0));
  receiver.PointCommitted(Sight(7, "Z", "", 1.5, 8.0));
  receiver.PointCommitted(Sight(8, "B", "FS", 2.2, 20.0));
  receiver.PointCommitted(Sight(10, "B", "BS", 1.4, 15.0));
  receiver.PointCommitted(Sight(11, "C", "FS", 0.4, 16.0));
  RunSummary summary;
  summary.number = 1;
  summary.points = 7;
  receiver.RunEnds(summary);
  receiver.FileEnds(FileSummary{});
  receiver.FileFailed("b.sdr", "cannot be read");
}

TEST(LandXmlCollector, KeepsEachReducedRunAndPassesEverythingOn) {
  CountingReceiver direct;
  SendJob(direct);

  CountingReceiver log;
  LandXmlCollector collector(log, false);
  HeightStage heights(collector, KnownHeights{}, CheckSettings{}, nullptr);
  SendJob(heights);
  // Everything arrives, the reduction's warning about Z besides.
  std::vector<std::string> passed;
  for (const std::string& line : log.log) {
    if (line.rfind("warning ", 0) != 0) passed.push_back(line);
  }
  EXPECT_EQ(passed, direct.log);

  const std::vector<LandXmlFile>& files = collector.Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].path, "b.sdr");
  EXPECT_TRUE(files[1].runs.empty());
  ASSERT_EQ(files[0].runs.size(), 1u);
  const LandXmlRun& run = files[0].runs[0];
  EXPECT_EQ(run.number, 1u);
  EXPECT_EQ(run.name, "A TO C");
  EXPECT_EQ(run.startName, "A");
  EXPECT_EQ(run.startHeight, 10.0);
  ASSERT_EQ(run.setups.size(), 2u);
  EXPECT_EQ(run.setups[0].meanBack, 1.2);
  EXPECT_EQ(run.setups[1].meanBack, 1.4);

  const struct {
    const char* name = nullptr;
    const char* label = nullptr;
    std::optional<std::size_t> setup;
    double reading = 0;
    std::optional<double> height;
    std::int32_t line = 0;
    SightRole role = SightRole::kOther;
  } want[] = {
      {"A", "BS", 0, 1.2, 10.0, 5, SightRole::kBack},
      {"P", "IS", 0, 0.7, 10.5, 6, SightRole::kIntermediate},
      {"Z", "", std::nullopt, 1.5, std::nullopt, 7, SightRole::kOther},
      {"B", "FS", 0, 2.2, 9.0, 8, SightRole::kFore},
      {"B", "BS", 1, 1.4, 9.0, 10, SightRole::kBack},
      {"C", "FS", 1, 0.4, 10.0, 11, SightRole::kFore},
  };
  ASSERT_EQ(run.sights.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const LandXmlSight& sight = run.sights[i];
    EXPECT_EQ(sight.line, want[i].line) << i;
    EXPECT_EQ(sight.name, want[i].name) << i;
    EXPECT_EQ(sight.label, want[i].label) << i;
    EXPECT_EQ(sight.role, want[i].role) << i;
    EXPECT_EQ(sight.setup, want[i].setup) << i;
    EXPECT_EQ(sight.reading, want[i].reading) << i;
    ASSERT_EQ(sight.height.has_value(), want[i].height.has_value()) << i;
    if (want[i].height) {
      EXPECT_NEAR(*sight.height, *want[i].height, 1e-9) << i;
    }
  }
}

TEST(LandXmlCollector, KeepsTheAdjustedHeightsWhenAsked) {
  CountingReceiver log;
  LandXmlCollector collector(log, true);
  FileHeading file;
  file.path = "a.sdr";
  collector.FileBegins(file);
  // Without a heights stage no run is reduced: nothing is kept.
  collector.RunBegins(RunHeading{});
  collector.PointCommitted(Sight(2, "X", "IS", 1.0, 5.0));
  collector.RunEnds(RunSummary{});
  EXPECT_TRUE(collector.Files()[0].runs.empty());

  HeightStage heights(collector, KnownHeights{}, CheckSettings{}, nullptr);
  RunHeading run;
  run.number = 1;
  // The heights stage gives the reduced heights; the adjusted ones are
  // those of the records, as the adjusted height stage sets them.
  heights.RunBegins(run);
  PointRecord start = Start(3, "A", 10.0);
  start.adjustedHeight = 10.0;
  heights.PointCommitted(start);
  PointRecord back = Sight(5, "A", "BS", 1.2, 20.0);
  back.adjustedHeight = 10.0;
  heights.PointCommitted(back);
  PointRecord fore = Sight(6, "B", "FS", 2.2, 20.0);
  fore.adjustedHeight = 9.0042;
  heights.PointCommitted(fore);
  RunSummary summary;
  summary.number = 1;
  heights.RunEnds(summary);
  ASSERT_EQ(collector.Files()[0].runs.size(), 1u);
  const LandXmlRun& kept = collector.Files()[0].runs[0];
  EXPECT_EQ(kept.startHeight, 10.0);
  ASSERT_EQ(kept.sights.size(), 2u);
  EXPECT_EQ(kept.sights[1].height, 9.0042);
  EXPECT_FALSE(kept.startHeightAssumed);

  // A run without a start height is reduced from 0.
  run.number = 2;
  heights.RunBegins(run);
  heights.PointCommitted(Sight(8, "A", "BS", 1.0, 20.0));
  heights.PointCommitted(Sight(9, "B", "FS", 1.5, 20.0));
  summary.number = 2;
  heights.RunEnds(summary);
  ASSERT_EQ(collector.Files()[0].runs.size(), 2u);
  EXPECT_TRUE(collector.Files()[0].runs[1].startHeightAssumed);
}

}  // namespace
