/*
 * Writes the import's events as JSON, one object per line. Begin opens a record with its type and
 * the file's path, the event's method adds its fields, and End closes the object and the line.
 * FileBegins or FileFailed must come before a file's other records, because they set the file
 * field that Begin repeats in each. An absent optional value is written as null instead of being
 * left out, so records of one type have the same keys.
 */
#include <cmath>
#include <optional>
#include <string_view>

#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

// Appends to a string as OutputBuffer appends to the output.
struct StringOut {
  // Borrowed, not owned: the string must outlive this object.
  std::string& text;
  void Append(std::string_view more) { text.append(more); }
  void Append(char c) { text += c; }
};

// A JSON string: the text is valid UTF-8; quotes, backslashes and control
// characters are escaped, everything else is written as it is.
template <typename Out>
void AppendString(Out& out, std::string_view utf8) {
  out.Append('"');
  std::size_t plain = 0;  // start of the bytes not yet written
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative, pass for a control
    // character and index kHex out of range.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    // Unescaped bytes go out in whole stretches. For a"b the quote at i = 1 writes a, sets `plain`
    // to 2 and writes the escape; the append after the loop writes b.
    out.Append(utf8.substr(plain, i - plain));
    plain = i + 1;
    switch (byte) {
      case '"':
        out.Append("\\\"");
        break;
      case '\\':
        out.Append("\\\\");
        break;
      case '\n':
        out.Append("\\n");
        break;
      case '\r':
        out.Append("\\r");
        break;
      case '\t':
        out.Append("\\t");
        break;
      default: {
        static const char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.Append(std::string_view(escape, sizeof escape));
      }
    }
  }
  // If the last byte was escaped, `plain` equals the size and substr gives an empty view.
  out.Append(utf8.substr(plain));
  out.Append('"');
}

std::string StringText(std::string_view utf8) {
  std::string text;
  StringOut out{text};
  AppendString(out, utf8);
  return text;
}

void AppendNumber(OutputBuffer& out, const std::optional<double>& value) {
  if (!value) {
    out.Append("null");
  } else if (*value == 0 && std::signbit(*value)) {
    // "-0" reads back as the integer 0 in many JSON parsers; "-0.0" keeps
    // the sign.
    out.Append("-0.0");
  } else if (std::isfinite(*value)) {
    out.AppendNumber(*value);
  } else {
    // JSON has no NaN or infinity: they go as the strings "NaN",
    // "Infinity" and "-Infinity".
    out.Append('"');
    out.AppendNumber(*value);
    out.Append('"');
  }
}

void AppendInteger(OutputBuffer& out, const std::optional<std::int32_t>& value) {
  if (value) {
    out.AppendInteger(*value);
  } else {
    out.Append("null");
  }
}

void AppendBool(OutputBuffer& out, const std::optional<bool>& value) {
  out.Append(!value ? "null" : (*value ? "true" : "false"));
}

void AppendCount(OutputBuffer& out, std::size_t count) { out.AppendInteger(static_cast<std::int64_t>(count)); }

void End(OutputBuffer& out) {
  // AppendString escapes line feeds within texts, so this is the record's only line break.
  out.Append("}\n");
  out.EndRecord();
}

}  // namespace

// Leaves the object open, so End must follow. `type` is written unescaped and must need no
// escaping; fileField_ brings its own leading comma.
void JsonLinesWriter::Begin(const char* type) {
  out_.Append("{\"type\":\"");
  out_.Append(type);
  out_.Append('"');
  out_.Append(fileField_);
}

void JsonLinesWriter::FileBegins(const FileHeading& file) {
  // The path is escaped once here, and the file's later records copy the finished text.
  fileField_ = ",\"file\":" + StringText(file.path);
  Begin("file");
  out_.Append(",\"length\":");
  out_.AppendInteger(file.length);
  End(out_);
}

void JsonLinesWriter::RunBegins(const RunHeading& run) {
  if (run.number == 0) return;  // points before the first run are no run
  Begin("run");
  out_.Append(",\"run\":");
  AppendCount(out_, run.number);
  out_.Append(",\"name\":");
  if (run.name) {
    AppendString(out_, *run.name);
  } else {
    out_.Append("null");
  }
  out_.Append(",\"paired_a\":");
  AppendBool(out_, run.pairedA);
  out_.Append(",\"paired_b\":");
  AppendBool(out_, run.pairedB);
  End(out_);
}

void JsonLinesWriter::PointCommitted(const PointRecord& point) {
  Begin(point.IsSight() ? "sight" : "point");
  out_.Append(",\"run\":");
  AppendCount(out_, point.run);
  out_.Append(",\"line\":");
  out_.AppendInteger(point.line);
  out_.Append(",\"name\":");
  AppendString(out_, point.name);
  out_.Append(",\"block\":");
  AppendInteger(out_, point.block);
  out_.Append(",\"value\":");
  AppendNumber(out_, point.value);
  out_.Append(",\"value_a\":");
  AppendNumber(out_, point.valueA);
  out_.Append(",\"value_b\":");
  AppendNumber(out_, point.valueB);
  out_.Append(",\"kind\":\"");
  // KindName gives a fixed word or a number's digits, so nothing needs escaping. A missing kind is
  // "none", not null, and a kind of 7 is the string "7".
  out_.Append(KindName(point.kind));
  out_.Append("\",\"back_sight_line\":");
  AppendInteger(out_, point.backSightLine);
  out_.Append(",\"fore_sight_line\":");
  AppendInteger(out_, point.foreSightLine);
  End(out_);
}

void JsonLinesWriter::RunEnds(const RunSummary& run) {
  // Matches the test in RunBegins: run 0 gets neither record, though its points are still written
  // with run 0.
  if (run.number == 0) return;
  Begin("run_summary");
  out_.Append(",\"run\":");
  AppendCount(out_, run.number);
  out_.Append(",\"points\":");
  AppendCount(out_, run.points);
  out_.Append(",\"dropped\":");
  AppendCount(out_, run.dropped);
  End(out_);
}

void JsonLinesWriter::Warning(const WarningRecord& warning) {
  Begin("warning");
  out_.Append(",\"line\":");
  // Lines count from 1, so 0 or less means that the warning belongs to no line.
  if (warning.line > 0) {
    out_.AppendInteger(warning.line);
  } else {
    out_.Append("null");
  }
  out_.Append(",\"message\":");
  AppendString(out_, warning.message);
  End(out_);
}

void JsonLinesWriter::FileEnds(const FileSummary& file) {
  Begin("summary");
  out_.Append(",\"lines\":");
  out_.AppendInteger(file.lines);
  out_.Append(",\"runs\":");
  AppendCount(out_, file.runs);
  out_.Append(",\"points\":");
  AppendCount(out_, file.points);
  out_.Append(",\"points_before_first_run\":");
  AppendCount(out_, file.pointsBeforeFirstRun);
  out_.Append(",\"dropped\":");
  AppendCount(out_, file.dropped);
  out_.Append(",\"warnings\":");
  AppendCount(out_, file.warnings);
  out_.Append(",\"cancelled\":");
  out_.Append(file.cancelled ? "true" : "false");
  End(out_);
}

void JsonLinesWriter::FileFailed(const std::string& path, const std::string& message) {
  // Set here too, since a file can fail without FileBegins; otherwise the error would carry the
  // previous file's path.
  fileField_ = ",\"file\":" + StringText(path);
  Begin("error");
  out_.Append(",\"message\":");
  AppendString(out_, message);
  End(out_);
}

}  // namespace Levelview
