#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_JSON_WRITER_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_JSON_WRITER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levelling/double_runs.h"
#include "levelling/reduced_run.h"
#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/output/output_buffer.h"
#include "tools/levelview/output/value_text.h"
#include "tools/levelview/stages/job_overview_stage.h"

namespace Levelview {

// JSON Lines: per file a "file" object, per run a "run" object, its points
// and sights, a "summary" of the run (with its levelling when a heights
// stage reduced it); "warning" objects where found; a "file_summary" at the
// end; an "error" object for a file that failed; "double_run" objects after
// all files.
class JsonLinesWriter final : public RecordReceiver {
 public:
  explicit JsonLinesWriter(OutputBuffer& out) : out_(out) {}

  // Point and sight objects get "adjusted_height" (the network adjustment).
  void ShowAdjustedHeights() { adjusted_ = true; }
  // A "double_run" object per pair of forward and return runs, once all
  // files are through.
  void WriteDoubleRuns(const JobOverview& overview, const std::vector<DoubleRun>& doubleRuns);

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override;
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  void PutMarkedLine(OutputBuffer::Cursor& at, const PointRecord& point, const std::optional<std::int32_t>& line);
  void Begin(std::string_view type);
  void AppendLevelling(const ReducedRun& run);
  OutputBuffer& out_;
  bool adjusted_ = false;
  std::string fileField_;  // ,"file":"..." of the current file
  ValueText scratch_;      // the text of a value
  ValueText lineText_;     // the text of the point's line
  KeptIntegerText runText_;
  KeptIntegerText blockText_;
};

}  // namespace Levelview

#endif
