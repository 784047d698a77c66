/*
 * Turns each committed point into one CSV row ending in CR LF, below a header row written on
 * construction. FileBegins and RunBegins build the leading columns once, as text that already ends
 * in a comma, and PointCommitted puts that text before the point's own columns. Both must
 * therefore have been called before a point arrives, or its row lacks some of the first five
 * columns.
 */
#include <optional>
#include <string_view>

#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

// Appends a field, quoted where RFC 4180 asks for it.
void AppendField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // A quote inside a quoted field is doubled: a,"b goes out as "a,""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendField(OutputBuffer& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.Append(text);
    return;
  }
  std::string quoted;
  AppendField(quoted, text);
  out.Append(quoted);
}

const char* BoolText(const std::optional<bool>& value) { return !value ? "" : (*value ? "true" : "false"); }

// Writes the comma even when there is no value, so that later columns keep their place;
// AppendInteger leaves the comma to its caller.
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
      "file,run,run_name,paired_a,paired_b,line,type,name,block,value,value_a,value_b,kind,back_sight_line,"
      "fore_sight_line\r\n");
  out_.EndRecord();
}

void CsvWriter::FileBegins(const FileHeading& file) {
  fileField_.clear();
  AppendField(fileField_, file.path);
  fileField_ += ',';
}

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
  out_.Append(KindName(point.kind));
  out_.Append(',');
  AppendInteger(out_, point.backSightLine);
  out_.Append(',');
  AppendInteger(out_, point.foreSightLine);
  out_.Append("\r\n");
  out_.EndRecord();
}

}  // namespace Levelview
