/*
 * Writes a finished import, held whole in memory, as JSON Lines: one object for the file, then for
 * each run a heading followed by its points. JsonObject gathers one line of text, which goes out
 * in a single write. Run and point objects repeat the file's path and the run number, so a line
 * can be understood without those before it. Names pass through the decoder to become UTF-8 just
 * before they are written.
 */
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "tools/levelview/number_text.h"
#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

// A JSON object built field by field on one line.
class JsonObject {
 public:
  void String(std::string_view key, std::string_view utf8) {
    Key(key);
    AppendString(utf8);
  }
  // The literal goes in without quotes or escapes, so it has to be valid JSON by itself, such as
  // null or true.
  void Text(std::string_view key, const char* literal) {
    Key(key);
    text_ += literal;
  }
  void Integer(std::string_view key, long long value) {
    Key(key);
    text_ += std::to_string(value);
  }
  void Number(std::string_view key, const std::optional<double>& value) {
    Key(key);
    if (!value) {
      text_ += "null";
    } else if (*value == 0 && std::signbit(*value)) {
      // "-0" reads back as the integer 0 in many JSON parsers; "-0.0" keeps
      // the sign.
      text_ += "-0.0";
    } else if (std::isfinite(*value)) {
      text_ += NumberText(*value);
    } else {
      // JSON has no NaN or infinity: they go as the strings "NaN",
      // "Infinity" and "-Infinity".
      AppendString(NumberText(*value));
    }
  }
  void OptionalInteger(std::string_view key, const std::optional<std::int32_t>& value) {
    if (value) {
      Integer(key, *value);
    } else {
      Text(key, "null");
    }
  }
  void OptionalBool(std::string_view key, const std::optional<bool>& value) {
    Text(key, !value ? "null" : (*value ? "true" : "false"));
  }
  void WriteLine(std::FILE* out) {
    // The opening brace comes from the first Key, so at least one field has to be added before
    // this. The text is not cleared afterwards: each line takes a new JsonObject.
    text_ += "}\n";
    std::fwrite(text_.data(), 1, text_.size(), out);
  }

 private:
  void Key(std::string_view key) {
    // An empty text marks the first field, which opens the object; later ones are set off by a
    // comma.
    text_ += text_.empty() ? "{" : ",";
    AppendString(key);
    text_ += ':';
  }
  // The text is valid UTF-8; quotes, backslashes and control characters
  // are escaped, everything else is written as it is.
  void AppendString(std::string_view utf8) {
    text_ += '"';
    for (const char c : utf8) {
      // char may be signed. Without the cast, UTF-8 bytes from 0x80 up would be negative, pass the
      // test for less than 0x20 and be escaped as control characters.
      const auto byte = static_cast<unsigned char>(c);
      switch (c) {
        case '"':
          text_ += "\\\"";
          break;
        case '\\':
          text_ += "\\\\";
          break;
        case '\n':
          text_ += "\\n";
          break;
        case '\r':
          text_ += "\\r";
          break;
        case '\t':
          text_ += "\\t";
          break;
        default:
          if (byte < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            text_ += "\\u00";
            text_ += kHex[byte >> 4];
            text_ += kHex[byte & 0xF];
          } else {
            text_ += c;
          }
      }
    }
    text_ += '"';
  }

  std::string text_;
};

}  // namespace

void WriteJsonLines(const FileImport& import, TextDecoder& decoder, std::FILE* out) {
  JsonObject file;
  file.String("type", "file");
  file.String("file", import.path);
  file.Integer("length", import.totalLength);
  file.Integer("lines", import.lines);
  file.Integer("runs", static_cast<long long>(import.runs.size()));
  file.Integer("points", static_cast<long long>(import.PointCount()));
  file.Integer("dropped", static_cast<long long>(import.DroppedCount()));
  file.Text("cancelled", import.cancelled ? "true" : "false");
  file.WriteLine(out);

  for (std::size_t index = 0; index < import.runs.size(); ++index) {
    const Run& run = import.runs[index];
    // The heading and the points share this number, which ties them together for a reader of the
    // lines.
    const auto runNumber = static_cast<long long>(RunNumber(import, index));
    JsonObject heading;
    heading.String("type", "run");
    heading.String("file", import.path);
    heading.Integer("run", runNumber);
    // A run without a name gets null, which keeps it apart from a run whose name is empty.
    if (run.name) {
      heading.String("name", decoder.ToUtf8(*run.name));
    } else {
      heading.Text("name", "null");
    }
    heading.OptionalBool("paired_a", run.pairedA);
    heading.OptionalBool("paired_b", run.pairedB);
    heading.Integer("points", static_cast<long long>(run.points.size()));
    heading.Integer("dropped", static_cast<long long>(run.droppedPoints));
    heading.WriteLine(out);

    for (const Point& point : run.points) {
      JsonObject object;
      object.String("type", point.IsSight() ? "sight" : "point");
      object.String("file", import.path);
      object.Integer("run", runNumber);
      object.Integer("line", point.line);
      object.String("name", decoder.ToUtf8(point.name));
      object.OptionalInteger("block", point.block);
      object.Number("value", point.value);
      object.Number("value_a", point.valueA);
      object.Number("value_b", point.valueB);
      object.String("kind", KindName(point.kind));
      object.OptionalInteger("back_sight_line", point.backSightLine);
      object.OptionalInteger("fore_sight_line", point.foreSightLine);
      object.WriteLine(out);
    }
  }
}

}  // namespace Levelview
