// The HTML report with its run sections written on threads of their own:
// the sections go out in the order the runs ended, each file's notes and a
// failed file after the sections before them, whether the queue is full of
// short runs or holds one run longer than its room. The same records into
// a writer that writes every section itself give the same bytes.
#include "tools/levelview/output/html/run_section_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/levelview/output/output_capture.h"
#include "tests/levelview/stages/stage_points.h"
#include "tools/levelview/output/html_writer.h"
#include "tools/levelview/stages/heights_stage.h"

namespace {

using namespace Levelview;

// A run with more sights than the queue holds (two per set-up).
constexpr std::size_t kLongSetups = 4097;
static_assert(2 * kLongSetups > RunSectionPool::kMostQueuedSights, "the long run is longer than the queue's room");

// Short runs (three set-ups each) filling the queue twice over, a run
// longer than the queue's room among them, the file's own warning, then a
// file that failed and one more run.
void SendJob(RecordReceiver& receiver) {
  HeightStage heights(receiver, {}, CheckSettings{}, nullptr);
  heights.FileBegins(FileHeading{"a.sdr", 0});
  std::size_t number = 0;
  const auto sendRun = [&heights, &number](std::size_t setups) {
    RunHeading run;
    run.number = ++number;
    heights.RunBegins(run);
    auto line = static_cast<std::int32_t>(number * 100000);
    heights.PointCommitted(Start(line++, "A", 10.0));
    for (std::size_t s = 0; s < setups; ++s) {
      heights.PointCommitted(Sight(line++, s == 0 ? "A" : "C", "BS", 1.5, 20.0));
      heights.PointCommitted(Sight(line++, "C", "FS", 1.25, 20.0));
    }
    RunSummary summary;
    summary.number = number;
    summary.points = 2 * setups + 1;
    heights.RunEnds(summary);
  };
  for (std::size_t r = 0; r < 2 * RunSectionPool::kMostQueued; ++r) sendRun(r == 20 ? kLongSetups : 3);
  RunHeading outside;
  heights.RunBegins(outside);
  heights.Warning({7, "FILE NOTE"});
  heights.RunEnds(RunSummary{});
  heights.FileEnds(FileSummary{});
  heights.FileFailed("b.sdr", "FAILED FILE");
  heights.FileBegins(FileHeading{"c.sdr", 0});
  sendRun(3);
  heights.FileEnds(FileSummary{});
}

std::string Report(std::size_t sectionThreads) {
  return CapturedOutput([sectionThreads](OutputBuffer& out) {
    HtmlWriter writer(out, sectionThreads);
    SendJob(writer);
    writer.Finish(ReportFacts{}, JobOverview{}, {});
  });
}

TEST(RunSectionPool, SectionsGoOutInTheOrderTheRunsEnded) {
  const std::string report = Report(2);
  const std::size_t runs = 2 * RunSectionPool::kMostQueued + 1;
  std::size_t last = 0;
  for (std::size_t anchor = 1; anchor <= runs; ++anchor) {
    const std::size_t at = report.find("id=\"run-" + std::to_string(anchor) + "\"");
    ASSERT_NE(at, std::string::npos) << anchor;
    EXPECT_GT(at, last) << anchor;
    last = at;
    if (anchor == 2 * RunSectionPool::kMostQueued) {
      // a.sdr's note and b.sdr's failure stand between its last run and c.sdr's.
      const std::size_t note = report.find("FILE NOTE");
      const std::size_t failure = report.find("FAILED FILE");
      const std::size_t next = report.find("id=\"run-" + std::to_string(anchor + 1) + "\"");
      EXPECT_LT(at, note);
      EXPECT_LT(note, failure);
      EXPECT_LT(failure, next);
    }
  }
  // The long run's fore points: 1.5 - 1.25 = 0.25 m higher per set-up
  // from 10 m, 4097 set-ups up to 10 + 1024.25 m.
  EXPECT_NE(report.find("1034.2500"), std::string::npos);
  const std::string written = Report(0);
  // Compared as a whole, without printing a report of megabytes.
  EXPECT_TRUE(report == written) << report.size() << " bytes against " << written.size();
}

}  // namespace
