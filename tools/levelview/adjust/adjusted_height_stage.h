// The stage of the second pass of an adjustment, between the heights stage
// and a writer: it holds back each run's records until the run ends, then
// gives every point of a reduced run its adjusted height (the run's start,
// change points and intermediates alike) from the corrections spread along
// its sections, and passes the records on in their order. Memory is bounded
// by one run.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_ADJUST_ADJUSTED_HEIGHT_STAGE_H
#define TOLVAREN_TOOLS_LEVELVIEW_ADJUST_ADJUSTED_HEIGHT_STAGE_H

#include <cstddef>
#include <string>
#include <vector>

#include "levelling/network/spread_corrections.h"
#include "tools/levelview/import/record_receiver.h"

namespace Levelview {

class AdjustedHeightStage final : public RecordReceiver {
 public:
  // `heights`: per reduced run in the order of the first pass, per set-up.
  AdjustedHeightStage(RecordReceiver& next, const std::vector<std::vector<Levelling::SetupHeights>>& heights)
      : next_(next), heights_(heights) {}

  void FileBegins(const FileHeading& file) override { next_.FileBegins(file); }
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override;
  void FileEnds(const FileSummary& file) override { next_.FileEnds(file); }
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  void SetAdjustedHeights(const RunSummary& run);

  RecordReceiver& next_;
  const std::vector<std::vector<Levelling::SetupHeights>>& heights_;
  std::size_t reducedRuns_ = 0;  // reduced runs seen so far
  bool inRun_ = false;           // between RunBegins and RunEnds: records are held
  std::vector<PointRecord> points_;
  std::vector<WarningRecord> warnings_;
  std::vector<bool> heldIsPoint_;  // the held records in their order
};

}  // namespace Levelview

#endif
