/*
 * Collects point heights from command-line options and CSV text into one map, which both entry
 * points fill through Add, so a conflict between an option and a file row is found like one
 * between two rows. CSV text is cut into lines first and each line then into fields, so a quoted
 * field cannot span lines. Errors travel as message strings, empty for success, and each caller
 * puts its own place in front.
 */
#include "levelling/known_heights.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Levelview {
namespace {

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The shortest text that reads back as `height`, a finite number.
std::string HeightText(double height) {
  // The shortest form of a double takes at most 24 characters, so 32 are enough and the error code
  // needs no check.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, height);
  return {text, result.ptr};
}

// Adds one name; an error message when the name is empty or already known
// with another height.
std::string Add(std::string_view name, double height, const std::string& source, KnownHeights& known) {
  if (name.empty()) return "no point name";
  // emplace leaves an existing entry alone, so the first source is the one kept and reported. A
  // repeat with exactly the same height is accepted silently.
  const auto [entry, added] = known.emplace(std::string(name), KnownHeight{height, source});
  if (added || entry->second.height == height) return {};
  return std::string(name) + " is given twice: " + HeightText(entry->second.height) + " (" + entry->second.source +
         ") and " + HeightText(height) + " (" + source + ")";
}

// Splits one CSV row into its fields; false for a quote that is not closed
// or text after a closing quote.
bool SplitRow(std::string_view row, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t at = 0;
  while (true) {
    std::string field;
    while (at < row.size() && row[at] == ' ') ++at;
    if (at < row.size() && row[at] == '"') {
      ++at;
      while (true) {
        if (at >= row.size()) return false;
        if (row[at] == '"') {
          // Two quotes in a row stand for one and do not end the field: "a""b" gives a"b. The
          // look-ahead is bounded, so a quote at the very end of the row closes the field.
          if (at + 1 < row.size() && row[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += row[at++];
      }
      while (at < row.size() && row[at] == ' ') ++at;
      if (at < row.size() && row[at] != ',') return false;
    } else {
      const std::size_t comma = row.find(',', at);
      const std::size_t end = comma == std::string_view::npos ? row.size() : comma;
      field = std::string(TrimSpaces(row.substr(at, end - at)));
      at = end;
    }
    fields.push_back(std::move(field));
    // The end is tested before the comma is stepped over, so a trailing comma still yields a last,
    // empty field: "A," gives two fields, "A" and "".
    if (at >= row.size()) return true;
    ++at;  // the comma
  }
}

bool IsHeader(const std::vector<std::string>& fields) {
  const auto lower = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  };
  // "name,height,sd_mm" is the header of levelview's --heights-out.
  return (fields.size() == 2 || (fields.size() == 3 && lower(fields[2]) == "sd_mm")) && lower(fields[0]) == "name" &&
         lower(fields[1]) == "height";
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes a leading minus but no plus, hence the plus is removed by hand. Without
    // this test "+-3" would then read as -3.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring the parse to reach the end rejects "12,5", which stops at the comma, and an empty
  // text. from_chars also reads "inf" and "nan", so finiteness is tested separately.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string AddKnownOption(std::string_view option, KnownHeights& known) {
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos) return "--known needs NAME=HEIGHT, not '" + std::string(option) + "'";
  const std::string_view name = TrimSpaces(option.substr(0, equals));
  const std::string_view heightText = TrimSpaces(option.substr(equals + 1));
  const std::optional<double> height = ParseDecimal(heightText);
  if (!height) return "--known " + std::string(option) + ": '" + std::string(heightText) + "' is not a height";
  std::string error = Add(name, *height, "--known", known);
  return error.empty() ? error : "--known " + std::string(option) + ": " + error;
}

std::string AddControlFile(std::string_view fileName, std::string_view text, KnownHeights& known) {
  // Spreadsheet programs begin a CSV file with a UTF-8 byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> fields;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view row = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    const std::string where = std::string(fileName) + ":" + std::to_string(lineNumber) + ": ";
    if (TrimSpaces(row).empty()) continue;
    if (!SplitRow(row, fields)) return where + "a quoted field is not closed where it should be";
    // Blank lines are counted too, so a header below a blank first line is read as data and
    // rejected because "height" is not a number.
    if (lineNumber == 1 && IsHeader(fields)) continue;
    if (fields.size() != 2 && fields.size() != 3)
      return where + "expected name,height but found " + std::to_string(fields.size()) + " fields";
    const std::optional<double> height = ParseDecimal(fields[1]);
    if (!height) return where + "'" + fields[1] + "' is not a height";
    // A third field is a standard deviation (name,height,sd_mm), not used.
    if (fields.size() == 3 && !fields[2].empty() && !ParseDecimal(fields[2]))
      return where + "'" + fields[2] + "' is not a standard deviation in millimetres";
    // Rows are added as they are read: after an error further down, the rows above it remain in
    // `known`.
    std::string error = Add(fields[0], *height, std::string(fileName) + " line " + std::to_string(lineNumber), known);
    if (!error.empty()) return where + error;
  }
  return {};
}

}  // namespace Levelview
