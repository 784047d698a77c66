/*
 * Prints an imported file as plain text: a summary line, then for each run a heading and an
 * aligned table of its points. WriteTable writes the summary and hands over to WriteRuns, which
 * goes through a run's points twice. The first pass turns each point into a row of strings and
 * lets a ColumnLayout learn the widths; the second builds the same rows again and formats them.
 * Formatting a row that was not measured first breaks the alignment arithmetic. Names pass through
 * the decoder and then Printable before their width is taken, so escapes count at their full
 * length.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levelview/number_text.h"
#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

enum class Align { kLeft, kRight, kDecimalPoint };

struct Column {
  const char* heading;
  Align align;
};

// The order here must match the cells that PointRow returns, since the layout pairs heading,
// alignment and cell by index alone.
constexpr Column kColumns[] = {
    {"line", Align::kRight},         {"point", Align::kLeft},           {"block", Align::kRight},
    {"kind", Align::kLeft},          {"value A", Align::kDecimalPoint}, {"value B", Align::kDecimalPoint},
    {"value", Align::kDecimalPoint}, {"marked", Align::kLeft},
};
constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
using Row = std::vector<std::string>;

// Characters on the screen: code points of the UTF-8 text.
std::size_t DisplayWidth(std::string_view utf8) {
  // Bytes of the form 10xxxxxx continue a character and are skipped, so a two-byte letter such as
  // C3 A9 counts as 1.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A UTF-8 text made safe for a terminal: control characters are shown as
// escapes (\r, \x1b, \u009b) instead of acting on the screen.
std::string Printable(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      // A zero byte becomes \x00 here, so the C strings later given to fprintf and fputs are not
      // cut short by it.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      const auto c1 = static_cast<unsigned char>(utf8[++i]);  // U+0080 to U+009F
      out += "\\u00";
      out += kHex[c1 >> 4];
      out += kHex[c1 & 0xF];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string OptionalNumber(const std::optional<double>& value) { return value ? NumberText(*value) : std::string(); }

std::string OptionalInteger(const std::optional<std::int32_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string PairedText(const Run& run) {
  auto yesNo = [](const std::optional<bool>& flag) { return !flag ? "not sent" : (*flag ? "yes" : "no"); };
  // Two absent flags also compare equal and give a single "not sent"; an absent flag and a "no"
  // differ, so both are spelled out.
  if (run.pairedA == run.pairedB) return yesNo(run.pairedA);
  return std::string("A ") + yesNo(run.pairedA) + ", B " + yesNo(run.pairedB);
}

std::string MarkedText(const Point& point) {
  std::string text;
  if (point.backSightLine) text = "back, line " + std::to_string(*point.backSightLine);
  if (point.foreSightLine) {
    if (!text.empty()) text += "; ";
    text += "fore, line " + std::to_string(*point.foreSightLine);
  }
  return text;
}

// Builds one cell per entry of kColumns; absent values become empty cells, which keeps the later
// columns in place.
Row PointRow(const Point& point, TextDecoder& decoder) {
  return {std::to_string(point.line),   Printable(decoder.ToUtf8(point.name)),
          OptionalInteger(point.block), point.IsSight() ? KindName(point.kind) : std::string(),
          OptionalNumber(point.valueA), OptionalNumber(point.valueB),
          OptionalNumber(point.value),  MarkedText(point)};
}

// Width of the part before the decimal point and of the rest, point included.
struct NumberWidths {
  std::size_t whole = 0;
  std::size_t fraction = 0;
};

NumberWidths SplitWidths(std::string_view number) {
  // Without a point, find gives npos and the minimum makes the whole text the integer part:
  // "12.345" splits into 2 and 4, "17" into 2 and 0.
  const std::size_t point = std::min(number.find('.'), number.size());
  return {point, number.size() - point};
}

// Column widths, learnt from every row before the first is written, so that
// a long run needs no copy of its rows.
class ColumnLayout {
 public:
  ColumnLayout() {
    // Starting from the headings keeps a column wide enough for its title when its cells are
    // shorter.
    for (std::size_t c = 0; c < kColumnCount; ++c) widths_[c] = DisplayWidth(kColumns[c].heading);
  }

  void Measure(const Row& row) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (kColumns[c].align == Align::kDecimalPoint) {
        const NumberWidths split = SplitWidths(row[c]);
        // The two parts grow separately, as they may come from different rows: "12.5" and "1.234"
        // need 2 + 4 = 6 characters, though neither is longer than 5.
        numberWidths_[c].whole = std::max(numberWidths_[c].whole, split.whole);
        numberWidths_[c].fraction = std::max(numberWidths_[c].fraction, split.fraction);
        widths_[c] = std::max(widths_[c], numberWidths_[c].whole + numberWidths_[c].fraction);
      } else {
        widths_[c] = std::max(widths_[c], DisplayWidth(row[c]));
      }
    }
  }

  // The row as one line of text; headings are flush right over numbers.
  std::string Format(const Row& row, bool isHeading) const {
    std::string line = " ";
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      // Headings did not take part in the number widths, so splitting them at a point would make
      // the subtractions below wrap around.
      const Align align = isHeading && kColumns[c].align == Align::kDecimalPoint ? Align::kRight : kColumns[c].align;
      std::string cell;
      if (align == Align::kDecimalPoint && !row[c].empty()) {
        // Numbers line up on their decimal points, flush right.
        const NumberWidths split = SplitWidths(row[c]);
        // Both differences are unsigned and need a measured row. With widths 2 and 4, "12.5" gets
        // no space before it and two after, which puts its point above that of " 1.234".
        cell.append(numberWidths_[c].whole - split.whole, ' ');
        cell += row[c];
        cell.append(numberWidths_[c].fraction - split.fraction, ' ');
      } else {
        cell = row[c];
      }
      // What remains is the room a wide heading leaves over the numbers; the minimum keeps the
      // difference from going below zero.
      const std::size_t pad = widths_[c] - std::min(widths_[c], DisplayWidth(cell));
      line += ' ';
      if (align == Align::kLeft) {
        line += cell;
        line.append(pad, ' ');
      } else {
        line.append(pad, ' ');
        line += cell;
      }
      line += ' ';
    }
    // Drops the padding of the last columns, so that lines do not end in spaces.
    line.erase(line.find_last_not_of(' ') + 1);
    line += '\n';
    return line;
  }

 private:
  std::size_t widths_[kColumnCount];
  NumberWidths numberWidths_[kColumnCount];
};

void WriteRuns(const FileImport& import, TextDecoder& decoder, std::FILE* out) {
  for (std::size_t index = 0; index < import.runs.size(); ++index) {
    const Run& run = import.runs[index];
    std::string heading;
    // A run without a name holds the points that came before the first run.
    if (run.name) {
      heading = "Run " + std::to_string(RunNumber(import, index)) + ": \"" + Printable(decoder.ToUtf8(*run.name)) +
                "\"  (paired procedure: " + PairedText(run) + ")";
    } else {
      heading = "Points before the first run";
    }
    std::fprintf(out, "\n%s\n", heading.c_str());

    if (!run.points.empty()) {
      // A new layout for each run, so long names in one run do not widen the tables of the others.
      ColumnLayout layout;
      for (const Point& point : run.points) layout.Measure(PointRow(point, decoder));
      Row headings;
      for (const Column& column : kColumns) headings.emplace_back(column.heading);
      std::fputs(layout.Format(headings, true).c_str(), out);
      for (const Point& point : run.points) std::fputs(layout.Format(PointRow(point, decoder), false).c_str(), out);
    } else {
      std::fputs("  (no points)\n", out);
    }
    if (run.droppedPoints > 0) {
      std::fprintf(out, "  %s begun but never committed, not shown\n",
                   Plural(run.droppedPoints, "point", "points").c_str());
    }
  }
}

}  // namespace

void WriteTable(const FileImport& import, TextDecoder& decoder, std::FILE* out) {
  // The temporary strings live until the call ends, so their c_str pointers stay valid while
  // fprintf reads them.
  std::fprintf(out, "%s: %s, %s", Printable(import.path).c_str(), Plural(import.runs.size(), "run", "runs").c_str(),
               Plural(import.PointCount(), "point", "points").c_str());
  if (import.DroppedCount() > 0) std::fprintf(out, " (%zu dropped)", import.DroppedCount());
  std::fprintf(out, ", %s read\n", Plural(static_cast<std::size_t>(import.lines), "line", "lines").c_str());
  if (import.cancelled) {
    std::fprintf(out, "Import cancelled after line %d: what follows is incomplete.\n", import.lines);
  }
  if (import.runs.empty()) std::fputs("  (no runs)\n", out);
  WriteRuns(import, decoder, out);
}

}  // namespace Levelview
