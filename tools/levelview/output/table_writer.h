#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_TABLE_WRITER_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_TABLE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/output/output_buffer.h"
#include "tools/levelview/output/value_text.h"

namespace Levelview {

// Per file a heading, per run a heading, an aligned table of its points and
// the summary of its levelling, and the file's counts at its end, for a
// terminal. Column widths come from
// the first kMeasuredRows rows of a run; longer runs keep them.
class TableWriter final : public RecordReceiver {
 public:
  static constexpr std::size_t kMeasuredRows = 1000;

  explicit TableWriter(OutputBuffer& out) : out_(out) {}

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& /*warning*/) override {}
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& /*path*/, const std::string& /*message*/) override {}

 private:
  static constexpr std::size_t kColumns = 9;
  // A cell's text (cut on a character boundary when it would not fit), its
  // width on the screen, and for a number the width before its point. A
  // short text is followed by spaces, so that it can be copied as one piece
  // of 16 bytes.
  struct Cell {
    static constexpr std::size_t kRoom = 64;
    char text[kRoom];
    std::uint8_t size = 0;
    std::uint8_t width = 0;
    std::uint8_t whole = 0;
    std::string_view View() const { return std::string_view(text, size); }
    void Set(std::string_view utf8);
    void SetAscii(const char* begin, const char* end);
    void SetNumber(std::string_view number);  // a value's text (value_text.h)
    void SetMetres(const std::optional<double>& metres);
    // A source of ASCII with kSourceRoom bytes to read from whenever
    // `count` is at most that (a value's or a record's text).
    static constexpr std::size_t kSourceRoom = 24;
    void SetAsciiFromRoom(const char* begin, std::size_t count);
    void SpacesAfter();
    void FindPoint();  // sets `whole` of a number
  };
  struct Row {
    Cell cells[kColumns];
  };
  struct NumberWidths {
    std::size_t whole = 0;
    std::size_t fraction = 0;
  };
  void MakeRow(const PointRecord& point, Row& row);
  void Measure(const Row* rows, std::size_t count);
  // Fixes where each column's texts go from the measured widths.
  void PlanColumns();
  // Writes a row whose cells fit the planned columns: spaces over the line,
  // then each text at its place; false, writing nothing, for a row with a
  // cell wider than its column. A row that was measured always fits.
  template <bool kMeasured>
  bool WritePlannedRow(const Row& row);
  // Writes any row piece by piece; a cell wider than its column pushes the
  // columns after it to the right.
  void WriteRow(const Row& row, bool heading);
  void WriteHeadingAndMeasuredRows();

  OutputBuffer& out_;
  std::string path_;
  bool anyFile_ = false;
  std::vector<Row> measured_;  // the rows that fix the widths
  std::size_t measuredCount_ = 0;
  bool widthsFixed_ = false;
  std::size_t widths_[kColumns] = {};
  NumberWidths numberWidths_[kColumns];
  // The plan: a text starts `lead` bytes before its column's anchor (0 for
  // a text flush left, its width flush right, its whole part on a decimal
  // point), and fits when its lead and the rest after the anchor do.
  std::size_t anchor_[kColumns] = {};
  std::size_t mostLead_[kColumns] = {};
  std::size_t mostRest_[kColumns] = {};
  std::size_t lineWidth_ = 0;
  Row row_;            // reused for each row
  ValueText scratch_;  // the text of a value or a line
  KeptIntegerText blockText_;
  std::string printable_;  // reused for names that need escapes
};

}  // namespace Levelview

#endif
