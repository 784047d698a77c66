#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_CSV_WRITER_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_CSV_WRITER_H

#include <cstdint>
#include <optional>
#include <string>

#include "levelling/run_checks.h"
#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/output/output_buffer.h"
#include "tools/levelview/output/value_text.h"

namespace Levelview {

// RFC 4180 CSV: the header row once, then one row per point (CR LF ends);
// the row of a known point's last fore reading carries its check.
class CsvWriter final : public RecordReceiver {
 public:
  // Writes the header row.
  explicit CsvWriter(OutputBuffer& out);

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& /*run*/) override {}
  void Warning(const WarningRecord& /*warning*/) override {}
  void FileEnds(const FileSummary& /*file*/) override {}
  void FileFailed(const std::string& /*path*/, const std::string& /*message*/) override {}

 private:
  void PutMarkedLine(OutputBuffer::Cursor& at, const PointRecord& point, const std::optional<std::int32_t>& line);
  static void PutKnownPoint(OutputBuffer::Cursor& at, const KnownPointCheck& check);
  void WriteQuotedRow(const PointRecord& point);
  OutputBuffer& out_;
  std::string fileField_;  // the file's name as a field, with its comma
  ValueText scratch_;      // the text of a value
  ValueText lineText_;     // the text of the point's line
  KeptIntegerText blockText_;
  std::string runFields_;  // run, run_name, paired_a, paired_b, with commas
};

}  // namespace Levelview

#endif
