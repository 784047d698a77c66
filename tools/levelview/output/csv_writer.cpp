/*
 * Turns the record events of an import into CSV rows in an OutputBuffer. FileBegins and RunBegins
 * build the leading fields once, already quoted and ending in a comma, and PointCommitted puts
 * them before each point's own fields, so a row carries the file and run last announced. A row
 * takes one of two roads: a cursor over a single reservation, or field by field when the name or
 * label needs quotes. Both must keep the columns in the header's order, so a new column has to go
 * into both.
 */
#include "tools/levelview/output/csv_writer.h"

#include <optional>
#include <string_view>

#include "tools/levelview/output/kind_name.h"
#include "tools/levelview/output/number_text.h"

static_assert(Levelview::RecordText::kInline >= Levelview::OutputBuffer::Cursor::kShortRoom &&
                  Levelview::ValueText::kMost >= Levelview::OutputBuffer::Cursor::kShortRoom,
              "records' texts have the room that ShortText reads");

namespace Levelview {
namespace {

// Whether a field needs quotes: a comma, a quote or a line break in it.
bool NeedsQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// Appends a field, quoted where RFC 4180 asks for it.
void AppendField(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out += text;
    return;
  }
  // An inner quote is doubled, so a"b becomes "a""b".
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Makes a temporary string only when the text needs quotes; other texts go straight to the buffer.
void AppendField(OutputBuffer& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out.Append(text);
    return;
  }
  std::string quoted;
  AppendField(quoted, text);
  out.Append(quoted);
}

// An absent value gives an empty field, which keeps it apart from false.
const char* BoolText(const std::optional<bool>& value) { return !value ? "" : (*value ? "true" : "false"); }

// Writes the comma after its field even when the value is absent. AppendInteger below does not, so
// its callers add their own.
void AppendNumber(OutputBuffer& out, const std::optional<double>& value) {
  if (value) out.AppendNumber(*value);
  out.Append(',');
}

void AppendInteger(OutputBuffer& out, const std::optional<std::int32_t>& value) {
  if (value) out.AppendInteger(*value);
}

}  // namespace

CsvWriter::CsvWriter(OutputBuffer& out) : out_(out) {
  out_.Append(
      "file,run,run_name,paired_a,paired_b,line,type,name,block,value,reading,distance,height,label,kind,"
      "back_sight_line,fore_sight_line,known_height,misclosure,allowed,within_tolerance\r\n");
  out_.EndRecord();
}

void CsvWriter::FileBegins(const FileHeading& file) {
  fileField_.clear();
  AppendField(fileField_, file.path);
  fileField_ += ',';
}

// Run 3 without a name, with pairedA true and pairedB absent, gives "3,,true,,".
void CsvWriter::RunBegins(const RunHeading& run) {
  runFields_ = std::to_string(run.number) + ",";
  AppendField(runFields_, run.name ? *run.name : std::string());
  runFields_ += ',';
  runFields_ += BoolText(run.pairedA);
  runFields_ += ',';
  runFields_ += BoolText(run.pairedB);
  runFields_ += ',';
}

void CsvWriter::PointCommitted(const PointRecord& point) {
  // Only these two are checked because the file and run fields were quoted when they were built.
  if (NeedsQuotes(point.name) || NeedsQuotes(point.label)) {
    WriteQuotedRow(point);
    return;
  }
  // The longest a row can be, but for its name and the run's fields, with
  // room for the short texts' pieces (OutputBuffer::Cursor::ShortText).
  constexpr std::size_t kFixedMost = 384;
  // The name and label have no fixed bound, so their sizes are added; the other fields of the row
  // must fit in kFixedMost.
  OutputBuffer::Cursor at(
      out_.Reserve(kFixedMost + fileField_.size() + runFields_.size() + point.name.size() + point.label.size()));
  at.Text(fileField_);
  at.Text(runFields_);
  // Set before PutMarkedLine runs, which reuses this text.
  lineText_.SetInteger(point.line);
  at.ShortText(lineText_.View());
  if (point.IsSight()) {
    at.Literal(",sight,");
  } else {
    at.Literal(",point,");
  }
  at.ShortText(point.name);
  at.Char(',');
  if (point.block) at.ShortText(blockText_.Of(*point.block));
  at.Char(',');
  // One scratch serves the three values in turn, so each text goes into the row before the next is
  // made.
  at.ShortText(TextOf(point.value, scratch_));
  at.Char(',');
  at.ShortText(TextOf(point.valueA, scratch_));
  at.Char(',');
  at.ShortText(TextOf(point.valueB, scratch_));
  at.Char(',');
  if (point.height) at.Metres(*point.height);
  at.Char(',');
  at.ShortText(point.label);
  at.Char(',');
  PutKind(at, point.kind);
  at.Char(',');
  PutMarkedLine(at, point, point.backSightLine);
  at.Char(',');
  PutMarkedLine(at, point, point.foreSightLine);
  if (point.knownPoint != nullptr) {
    PutKnownPoint(at, *point.knownPoint);
  } else {
    // No comma follows the fore sight line, so these four each open an empty check field, as
    // PutKnownPoint does for filled ones.
    at.Literal(",,,,");
  }
  at.Literal("\r\n");
  // The reservation was for the longest row; only the part up to the cursor's end is committed.
  out_.Commit(at.End());
  out_.EndRecord();
}

// The check of a known point the run passes or closes on: its known height,
// misclosure, allowed size and verdict, each after a comma.
void CsvWriter::PutKnownPoint(OutputBuffer::Cursor& at, const KnownPointCheck& check) {
  at.Char(',');
  at.Metres(check.knownHeight);
  at.Char(',');
  at.Metres(check.misclosure);
  at.Char(',');
  // Without an allowed size or a verdict the field stays empty but its comma is still written,
  // which keeps the column count.
  if (check.allowed) at.Metres(*check.allowed);
  at.Char(',');
  if (check.withinTolerance) {
    if (*check.withinTolerance) {
      at.Literal("true");
    } else {
      at.Literal("false");
    }
  }
}

// A line the plug-in marked: mostly the point's own, whose text it has.
inline void CsvWriter::PutMarkedLine(OutputBuffer::Cursor& at, const PointRecord& point,
                                     const std::optional<std::int32_t>& line) {
  // An absent line leaves the field empty; the caller writes the commas around it.
  if (!line) return;
  if (*line == point.line) {
    at.ShortText(lineText_.View());
  } else {
    at.Integer(*line);
  }
}

// A row whose name needs quotes: rare, so written field by field.
void CsvWriter::WriteQuotedRow(const PointRecord& point) {
  out_.Append(fileField_);
  out_.Append(runFields_);
  out_.AppendInteger(point.line);
  out_.Append(point.IsSight() ? ",sight," : ",point,");
  AppendField(out_, point.name);
  out_.Append(',');
  AppendInteger(out_, point.block);
  out_.Append(',');
  AppendNumber(out_, point.value);
  AppendNumber(out_, point.valueA);
  AppendNumber(out_, point.valueB);
  if (point.height) {
    char text[kNumberTextMax];
    out_.Append(std::string_view(text, static_cast<std::size_t>(WriteMetresText(text, *point.height) - text)));
  }
  out_.Append(',');
  AppendField(out_, point.label);
  out_.Append(',');
  out_.Append(KindName(point.kind));
  out_.Append(',');
  AppendInteger(out_, point.backSightLine);
  out_.Append(',');
  AppendInteger(out_, point.foreSightLine);
  if (point.knownPoint != nullptr) {
    // Covers three numbers, four commas and the longer verdict, "false", with room to spare.
    constexpr std::size_t kKnownPointMost = 4 * (kNumberTextMax + 1) + 8;
    OutputBuffer::Cursor at(out_.Reserve(kKnownPointMost));
    PutKnownPoint(at, *point.knownPoint);
    out_.Commit(at.End());
  } else {
    out_.Append(",,,,");
  }
  out_.Append("\r\n");
  out_.EndRecord();
}

}  // namespace Levelview
