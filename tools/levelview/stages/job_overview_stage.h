// The stage that gathers the job's overview as the records pass: per file
// its name, its job and note records and how it ended, per run its
// verdicts (run_overview.h). It passes every call on unchanged. What it
// keeps is one small entry per run and the first notes of each file, never
// a point, so memory stays bounded whatever the files' size; the report's
// first page and the table's closing overview are written from it once all
// files are through.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_JOB_OVERVIEW_STAGE_H
#define TOLVAREN_TOOLS_LEVELVIEW_JOB_OVERVIEW_STAGE_H

#include <cstddef>
#include <string>
#include <vector>

#include "levelling/run_overview.h"
#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"

namespace Levelview {

struct FileOverview {
  std::string path;  // as given on the command line
  std::vector<FileNote> notes;
  std::size_t notesLeftOut = 0;
  std::size_t runs = 0;
  bool cancelled = false;
  std::string failure;  // why the file could not be imported; empty: it was
};

struct JobOverview {
  std::vector<FileOverview> files;
  std::vector<RunOverview> runs;  // the reduced runs of all files, in order
};

class JobOverviewStage final : public RecordReceiver {
 public:
  explicit JobOverviewStage(RecordReceiver& next) : next_(next) {}

  const JobOverview& Overview() const { return overview_; }

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override { next_.RunBegins(run); }
  void PointCommitted(const PointRecord& point) override { next_.PointCommitted(point); }
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override { next_.Warning(warning); }
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  RecordReceiver& next_;
  JobOverview overview_;
};

}  // namespace Levelview

#endif
