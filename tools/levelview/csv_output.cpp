/*
 * Writes an import held in memory as CSV, one record for each point, with the columns of its file
 * and run repeated in each. WriteCsvRows fills a fresh CsvRow per point, and the row puts in the
 * commas and quotes before it goes out in a single write. A run without points leaves no record.
 */
#include <optional>
#include <string>
#include <string_view>

#include "tools/levelview/number_text.h"
#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

// One CSV record: fields separated by commas, quoted where RFC 4180 asks
// for it, ended by CR LF.
class CsvRow {
 public:
  void Field(std::string_view text) {
    // Goes by the count and not by text_ being empty, because an empty first field still needs a
    // comma after it.
    if (fields_ > 0) text_ += ',';
    ++fields_;
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
      text_ += text;
      return;
    }
    text_ += '"';
    for (const char c : text) {
      // A quote inside a quoted field is doubled: a"b becomes "a""b".
      if (c == '"') text_ += '"';
      text_ += c;
    }
    text_ += '"';
  }
  // An absent value still goes through Field, as an empty text, so the columns after it keep their
  // places.
  void Number(const std::optional<double>& value) { Field(value ? NumberText(*value) : std::string()); }
  void Integer(const std::optional<long long>& value) { Field(value ? std::to_string(*value) : std::string()); }
  void Bool(const std::optional<bool>& value) { Field(!value ? "" : (*value ? "true" : "false")); }
  void WriteLine(std::FILE* out) {
    text_ += "\r\n";
    std::fwrite(text_.data(), 1, text_.size(), out);
  }

 private:
  std::string text_;
  std::size_t fields_ = 0;
};

// An absent value stays absent and ends as an empty field, not as 0.
std::optional<long long> Widen(const std::optional<std::int32_t>& value) {
  return value ? std::optional<long long>(*value) : std::nullopt;
}

}  // namespace

// The names stand in the order in which WriteCsvRows adds its fields; a column added to one has to
// be added to the other at the same place.
void WriteCsvHeader(std::FILE* out) {
  CsvRow row;
  for (const char* name : {"file", "run", "run_name", "paired_a", "paired_b", "line", "type", "name", "block", "value",
                           "value_a", "value_b", "kind", "back_sight_line", "fore_sight_line"}) {
    row.Field(name);
  }
  row.WriteLine(out);
}

void WriteCsvRows(const FileImport& import, TextDecoder& decoder, std::FILE* out) {
  for (std::size_t index = 0; index < import.runs.size(); ++index) {
    const Run& run = import.runs[index];
    // Decoded once for the run and reused in each of its records. A run without a name gives an
    // empty field.
    const std::string runName = run.name ? decoder.ToUtf8(*run.name) : std::string();
    for (const Point& point : run.points) {
      CsvRow row;
      row.Field(import.path);
      row.Integer(static_cast<long long>(RunNumber(import, index)));
      row.Field(runName);
      row.Bool(run.pairedA);
      row.Bool(run.pairedB);
      row.Integer(point.line);
      row.Field(point.IsSight() ? "sight" : "point");
      row.Field(decoder.ToUtf8(point.name));
      row.Integer(Widen(point.block));
      row.Number(point.value);
      row.Number(point.valueA);
      row.Number(point.valueB);
      row.Field(KindName(point.kind));
      row.Integer(Widen(point.backSightLine));
      row.Integer(Widen(point.foreSightLine));
      row.WriteLine(out);
    }
  }
}

}  // namespace Levelview
