/*
 * Writes the points of each run as an aligned text table, with headings and summary lines around
 * it. Column widths come from the run's first rows: PointCommitted holds them in measured_ until
 * kMeasuredRows have come or the run ends, then WriteHeadingAndMeasuredRows fixes the widths and
 * writes them out. Later rows go straight through row_ with those widths. RunBegins starts the
 * measuring anew, and FileBegins keeps the path that FileEnds shows again.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/levelview/display_width.h"
#include "tools/levelview/number_text.h"
#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

enum class Align { kLeft, kRight, kDecimalPoint };

struct Column {
  const char* heading;
  Align align;
};

// The order is that of the cells MakeRow fills; MayBeWide also names columns by their place here.
constexpr Column kColumnList[] = {
    {"line", Align::kRight},         {"point", Align::kLeft},           {"block", Align::kRight},
    {"kind", Align::kLeft},          {"value A", Align::kDecimalPoint}, {"value B", Align::kDecimalPoint},
    {"value", Align::kDecimalPoint}, {"marked", Align::kLeft},
};

// A UTF-8 text made safe for a terminal: control characters are shown as
// escapes (\r, \x1b, \u009b) instead of acting on the screen.
void AppendPrintable(std::string& out, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  bool plain = true;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // 0xC2 leads U+0080 to U+00BF, which includes the C1 controls; a printable character of that
    // range, such as the degree sign, takes the slow path and comes out unchanged.
    plain = plain && byte >= 0x20 && byte != 0x7F && byte != 0xC2;
  }
  if (plain) {
    out.append(utf8);
    return;
  }
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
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
}

std::string Printable(std::string_view utf8) {
  std::string out;
  AppendPrintable(out, utf8);
  return out;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void SetNumber(std::string& cell, const std::optional<double>& value) {
  cell.clear();
  // A missing value leaves an empty cell, not a zero.
  if (!value) return;
  char text[kNumberTextMax];
  cell.assign(text, WriteNumberText(text, *value));
}

void SetInteger(std::string& cell, std::int64_t value) {
  char text[24];
  cell.assign(text, WriteIntegerText(text, value));
}

void SetInteger(std::string& cell, const std::optional<std::int32_t>& value) {
  cell.clear();
  if (value) SetInteger(cell, *value);
}

// Cells of the point and marked columns may hold any text; the others hold
// ASCII only.
bool MayBeWide(std::size_t column) { return column == 1 || column == 7; }

std::size_t CellWidth(std::size_t column, const std::string& text) {
  // Text that may be wide is measured in terminal cells, ASCII in bytes, which is the same there
  // and needs no decoding.
  return MayBeWide(column) ? DisplayWidth(text) : text.size();
}

std::string PairedText(const RunHeading& run) {
  auto yesNo = [](const std::optional<bool>& flag) { return !flag ? "not sent" : (*flag ? "yes" : "no"); };
  // Two absent flags are equal too and give a single "not sent"; yes for A with B absent gives "A
  // yes, B not sent".
  if (run.pairedA == run.pairedB) return yesNo(run.pairedA);
  return std::string("A ") + yesNo(run.pairedA) + ", B " + yesNo(run.pairedB);
}

// "back" where the plug-in marked the row's own line, as it always does;
// another line is named.
void SetMarked(std::string& cell, const PointRecord& point) {
  cell.clear();
  auto mark = [&](const char* kind, const std::optional<std::int32_t>& line) {
    if (!line) return;
    if (!cell.empty()) cell += "; ";
    cell += kind;
    if (*line != point.line) cell += ", line " + std::to_string(*line);
  };
  mark("back", point.backSightLine);
  mark("fore", point.foreSightLine);
}

// Width of the part before the decimal point and of the rest, point included.
std::size_t WholeWidth(std::string_view number) { return std::min(number.find('.'), number.size()); }

}  // namespace

void TableWriter::MakeRow(const PointRecord& point, Row& row) const {
  SetInteger(row.cells[0], point.line);
  row.cells[1].clear();
  AppendPrintable(row.cells[1], point.name);
  SetInteger(row.cells[2], point.block);
  if (point.IsSight()) {
    row.cells[3] = KindName(point.kind);
  } else {
    row.cells[3].clear();
  }
  SetNumber(row.cells[4], point.valueA);
  SetNumber(row.cells[5], point.valueB);
  SetNumber(row.cells[6], point.value);
  SetMarked(row.cells[7], point);
}

void TableWriter::Measure(const Row& row) {
  for (std::size_t c = 0; c < kColumns; ++c) {
    if (kColumnList[c].align == Align::kDecimalPoint) {
      // The two parts have their maxima apart: "12.5" and "3.125" need 2 + 4 = 6 cells, though
      // neither text is longer than 5.
      const std::size_t whole = WholeWidth(row.cells[c]);
      numberWidths_[c].whole = std::max(numberWidths_[c].whole, whole);
      numberWidths_[c].fraction = std::max(numberWidths_[c].fraction, row.cells[c].size() - whole);
      widths_[c] = std::max(widths_[c], numberWidths_[c].whole + numberWidths_[c].fraction);
    } else {
      widths_[c] = std::max(widths_[c], CellWidth(c, row.cells[c]));
    }
  }
}

// The row as one line; headings are flush right over numbers.
void TableWriter::WriteRow(const Row& row, bool heading) {
  // An upper bound for the reserved room: the leading space and the line feed, then per column its
  // full padding, the text's bytes (which can outnumber its cells) and the gaps.
  std::size_t most = 2;
  for (std::size_t c = 0; c < kColumns; ++c) most += widths_[c] + row.cells[c].size() + 3;
  char* const start = out_.Reserve(most);
  char* at = start;
  char* lastText = start;  // the end of the last cell's text: spaces after it go
  *at++ = ' ';
  for (std::size_t c = 0; c < kColumns; ++c) {
    const Align align = heading && kColumnList[c].align == Align::kDecimalPoint ? Align::kRight : kColumnList[c].align;
    const std::string& text = row.cells[c];
    std::size_t before = 0;
    std::size_t after = 0;
    if (align == Align::kDecimalPoint && !text.empty()) {
      // Numbers line up on their decimal points, flush right.
      const std::size_t whole = WholeWidth(text);
      // Rows after the measured ones can exceed the fixed widths; min keeps these unsigned
      // differences from wrapping. With parts of 2 and 4, "3.5" gets 1 space before and 2 after.
      before = numberWidths_[c].whole - std::min(numberWidths_[c].whole, whole);
      after = numberWidths_[c].fraction - std::min(numberWidths_[c].fraction, text.size() - whole);
    }
    const std::size_t cellWidth = before + CellWidth(c, text) + after;
    // A cell wider than its column gets no padding here and pushes the rest of its line to the
    // right; nothing is cut.
    std::size_t pad = widths_[c] - std::min(widths_[c], cellWidth);
    *at++ = ' ';
    if (align != Align::kLeft) {
      pad += before;
      for (; pad > 0; --pad) *at++ = ' ';
    }
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    if (!text.empty()) lastText = at;
    for (pad += after; pad > 0; --pad) *at++ = ' ';
    *at++ = ' ';
  }
  *lastText++ = '\n';
  out_.Commit(lastText);
  out_.EndRecord();
}

void TableWriter::WriteHeadingAndMeasuredRows() {
  Row heading;
  for (std::size_t c = 0; c < kColumns; ++c) {
    heading.cells[c] = kColumnList[c].heading;
    // The headings set the least widths, so they come before Measure, which only widens; the
    // heading line itself waits until the rows are measured.
    widths_[c] = DisplayWidth(heading.cells[c]);
    numberWidths_[c] = NumberWidths();
  }
  for (std::size_t r = 0; r < measuredCount_; ++r) Measure(measured_[r]);
  WriteRow(heading, true);
  for (std::size_t r = 0; r < measuredCount_; ++r) WriteRow(measured_[r], false);
  measuredCount_ = 0;
  widthsFixed_ = true;
}

void TableWriter::FileBegins(const FileHeading& file) {
  if (anyFile_) out_.Append('\n');
  anyFile_ = true;
  path_ = Printable(file.path);
  out_.Append(path_);
  out_.Append('\n');
  out_.EndRecord();
}

void TableWriter::RunBegins(const RunHeading& run) {
  measuredCount_ = 0;
  // Widths hold for one run, so the next one measures its own rows.
  widthsFixed_ = false;
  out_.Append('\n');
  if (run.name) {
    out_.Append("Run " + std::to_string(run.number) + ": \"" + Printable(*run.name) +
                "\"  (paired procedure: " + PairedText(run) + ")\n");
  } else {
    out_.Append("Points before the first run\n");
  }
  out_.EndRecord();
}

void TableWriter::PointCommitted(const PointRecord& point) {
  if (!widthsFixed_) {
    // The rows keep their cells' room from run to run.
    if (measuredCount_ == measured_.size()) measured_.emplace_back();
    MakeRow(point, measured_[measuredCount_++]);
    if (measuredCount_ == kMeasuredRows) WriteHeadingAndMeasuredRows();
    return;
  }
  MakeRow(point, row_);
  WriteRow(row_, false);
}

void TableWriter::RunEnds(const RunSummary& run) {
  // A run shorter than kMeasuredRows still has its rows held here; without this they would be lost
  // at the next RunBegins. With no rows, no heading is written.
  if (!widthsFixed_ && measuredCount_ > 0) WriteHeadingAndMeasuredRows();
  if (run.points == 0) out_.Append("  (no points)\n");
  if (run.dropped > 0)
    out_.Append("  " + Plural(run.dropped, "point", "points") + " begun but never committed, not shown\n");
  out_.EndRecord();
}

void TableWriter::FileEnds(const FileSummary& file) {
  // The optional parts appear only when they count something, as in "PATH: 2 runs, 1 point, 3
  // dropped, 90 lines read".
  std::string text =
      "\n" + path_ + ": " + Plural(file.runs, "run", "runs") + ", " + Plural(file.points, "point", "points");
  if (file.pointsBeforeFirstRun > 0)
    text += " (" + std::to_string(file.pointsBeforeFirstRun) + " before the first run)";
  if (file.dropped > 0) text += ", " + std::to_string(file.dropped) + " dropped";
  text += ", " + Plural(static_cast<std::size_t>(file.lines), "line", "lines") + " read";
  if (file.warnings > 0) text += ", " + Plural(file.warnings, "warning", "warnings");
  text += "\n";
  if (file.runs == 0 && file.points == 0) text += "  (no runs)\n";
  if (file.cancelled) {
    text += "Import cancelled after line " + std::to_string(file.lines) + ": what is shown is incomplete.\n";
  }
  out_.Append(text);
  out_.EndRecord();
}

}  // namespace Levelview
