// The stage before a writer that keeps what the LandXML document needs of
// every reduced run (landxml_document.h): each sight's point, label,
// reading, distance, set-up and height (the adjusted height when the
// heights are adjusted), and each set-up's mean back reading. It passes
// every record on unchanged. The document needs all runs of the job, so
// its memory grows with the job: a few dozen bytes and the texts per sight.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_STAGES_LANDXML_COLLECTOR_H
#define TOLVAREN_TOOLS_LEVELVIEW_STAGES_LANDXML_COLLECTOR_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/output/landxml_document.h"

namespace Levelview {

class LandXmlCollector final : public RecordReceiver {
 public:
  // `adjustedHeights`: keep the points' adjusted heights instead of the
  // reduced ones.
  LandXmlCollector(RecordReceiver& next, bool adjustedHeights) : next_(next), adjustedHeights_(adjustedHeights) {}

  // The files in the order they came, a file that failed without runs.
  const std::vector<LandXmlFile>& Files() const { return files_; }
  // The same, handed over: the collector keeps none.
  std::vector<LandXmlFile> TakeFiles() { return std::move(files_); }

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override { next_.Warning(warning); }
  void FileEnds(const FileSummary& file) override { next_.FileEnds(file); }
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  struct HeldPoint {
    bool sight = false;
    std::optional<double> height;
  };

  RecordReceiver& next_;
  bool adjustedHeights_;
  std::vector<LandXmlFile> files_;
  std::vector<HeldPoint> points_;  // of the run going on
};

}  // namespace Levelview

#endif
