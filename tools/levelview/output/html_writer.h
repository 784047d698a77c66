#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_HTML_WRITER_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_HTML_WRITER_H

#include <string>
#include <vector>

#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/output/output_buffer.h"

namespace Levelview {

// One self-contained HTML page (html_report.h): per reduced run its section,
// written when the run ends; per file the warnings outside its runs and a
// file that failed. Finish writes the page's end.
class HtmlWriter final : public RecordReceiver {
 public:
  // Writes the page's start.
  explicit HtmlWriter(OutputBuffer& out);
  // Writes the page's end, once every file is through.
  void Finish();

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& /*point*/) override {}
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override;
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  OutputBuffer& out_;
  std::string path_;
  bool inRun_ = false;  // a named run, whose warnings its section shows
  std::vector<WarningRecord> fileWarnings_;
};

}  // namespace Levelview

#endif
