#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_HTML_WRITER_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_HTML_WRITER_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "levelling/double_runs.h"
#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/output/html/run_section_pool.h"
#include "tools/levelview/output/output_buffer.h"
#include "tools/levelview/output/report_facts.h"
#include "tools/levelview/stages/job_overview_stage.h"

namespace Levelview {

// One self-contained HTML page (html_report.h): the first page
// (html_front_page.h), then per reduced run its section, per file the
// warnings outside its runs and a file that failed. The sections are
// written as the runs end, straight to the output, and the first page,
// which needs all runs, after them: the page's style shows it first. So a
// report of any size is written as it goes, with little held back.
class HtmlWriter final : public RecordReceiver {
 public:
  // With `sectionThreads`, the run sections are written on that many
  // threads of their own (run_section_pool.h); with 0, by the caller's.
  explicit HtmlWriter(OutputBuffer& out, std::size_t sectionThreads = 0);
  // Where the sections go, the adjustment's after the runs included.
  OutputBuffer& Body();
  // Writes the first page and the page's end once every file is through.
  void Finish(const ReportFacts& facts, const JobOverview& overview, const std::vector<DoubleRun>& doubleRuns);

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& /*point*/) override {}
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override;
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  void BeginPage();

  OutputBuffer& out_;
  std::unique_ptr<RunSectionPool> sectionPool_;  // null: sections written here
  bool begun_ = false;                           // the page's start is written
  std::string path_;
  bool inRun_ = false;        // a named run, whose warnings its section shows
  std::size_t sections_ = 0;  // run sections written
  std::vector<WarningRecord> fileWarnings_;
};

}  // namespace Levelview

#endif
