#include "tools/levelview/output/table_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "levelling/reduced_run.h"
#include "tools/levelview/output/kind_name.h"
#include "tools/levelview/output/measure_text.h"
#include "tools/levelview/output/number_text.h"
#include "tools/levelview/terminal/display_width.h"

namespace Levelview {
namespace {

enum class Align { kLeft, kRight, kDecimalPoint };

constexpr std::size_t kStore = 16;  // bytes that one store copies

struct Column {
  const char* heading;
  Align align;
};

constexpr Column kColumnList[] = {
    {"line", Align::kRight},         {"point", Align::kLeft},           {"block", Align::kRight},
    {"kind", Align::kLeft},          {"reading", Align::kDecimalPoint}, {"distance", Align::kDecimalPoint},
    {"value", Align::kDecimalPoint}, {"height", Align::kDecimalPoint},  {"marked", Align::kLeft},
};

// A UTF-8 text made safe for a terminal: control characters are shown as
// escapes (\r, \x1b, \u009b) instead of acting on the screen.
void AppendPrintable(std::string& out, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  bool plain = true;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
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

std::string PairedText(const RunHeading& run) {
  auto yesNo = [](const std::optional<bool>& flag) { return !flag ? "not sent" : (*flag ? "yes" : "no"); };
  if (run.pairedA == run.pairedB) return yesNo(run.pairedA);
  return std::string("A ") + yesNo(run.pairedA) + ", B " + yesNo(run.pairedB);
}

// Whether every byte of `text` is printable ASCII (0x20 to 0x7E), and it
// has at most `most` bytes.
bool IsPrintableAscii(const RecordText& text, std::size_t most) {
  bool printable = text.size() <= most;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    printable = printable && byte >= 0x20 && byte < 0x7F;
  }
  return printable;
}

// "back" where the plug-in marked the row's own line, as it always does;
// another line is named.
char* WriteMarked(char* out, const PointRecord& point) {
  char* const start = out;
  auto put = [&](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());  // sizes known here: plain stores
    out += piece.size();
  };
  auto mark = [&](std::string_view kind, const std::optional<std::int32_t>& line) {
    if (!line) return;
    if (out != start) put("; ");
    put(kind);
    if (*line == point.line) return;
    put(", line ");
    out = WriteIntegerText(out, *line);
  };
  mark("back", point.backSightLine);
  mark("fore", point.foreSightLine);
  return out;
}

// Millimetres with their sign: "+2.1", "-0.7", "0.0".
std::string SignedMillimetres(double metres) {
  std::string text = MillimetresText(metres);
  return text.front() == '-' || text == "0.0" ? text : "+" + text;
}

// "7.03, -45.35 (over 40.00), -": a long run has many set-ups, so the list
// is written in place through a pointer, with no string per set-up and one
// check of the room per set-up; the room grows by doubling. A value too
// large for WriteFixedText's room takes the long way.
void AppendImbalances(std::string& text, const std::vector<SetupCheck>& checks,
                      const std::optional<double>& maxImbalance) {
  if (checks.empty()) return;
  constexpr std::string_view kOver = " (over ";
  // The most a set-up's piece takes the short way.
  constexpr std::size_t kPieceMost = 2 + kNumberTextMax + kOver.size() + kNumberTextMax + 1;
  std::size_t used = text.size();
  char* at = nullptr;
  char* end = nullptr;
  // Makes room for `more` bytes at `at`.
  const auto room = [&](std::size_t more) {
    if (at != nullptr && static_cast<std::size_t>(end - at) >= more) return;
    used = at == nullptr ? used : static_cast<std::size_t>(at - text.data());
    text.resize(std::max(2 * text.size(), used + more + 16 * checks.size()));
    at = &text[used];
    end = text.data() + text.size();
  };
  const auto put = [&](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  const auto putDecimal = [&](double value) {
    if (char* written = WriteFixedText(at, value, 2)) {
      at = written;
      return;
    }
    const std::string decimal = DecimalText(value, 2);  // any length
    room(decimal.size() + kPieceMost);
    put(decimal);
  };
  for (const SetupCheck& check : checks) {
    room(kPieceMost);
    if (&check != checks.data()) put(", ");
    if (check.imbalance) {
      putDecimal(*check.imbalance);
    } else {
      put("-");
    }
    if (check.imbalanceExceeded && maxImbalance) {
      put(kOver);
      putDecimal(*maxImbalance);
      put(")");
    }
  }
  text.resize(static_cast<std::size_t>(at - text.data()));
}

// With --max-spread: the largest pair spread and the set-ups over the limit.
void AppendSpreads(std::string& text, const ReducedRun& run) {
  const RunChecks& checks = run.checks;
  if (!run.settings.maxSpreadMm || !checks.largestSpreadMm) return;
  text += "  Pair spread largest " + DecimalText(*checks.largestSpreadMm, 1) + " mm; " +
          Plural(checks.spreadsExceeded, "set-up", "set-ups") + " over " + DecimalText(*run.settings.maxSpreadMm, 1) +
          " mm";
  std::size_t listed = 0;
  for (std::size_t s = 0; s < checks.setupChecks.size(); ++s) {
    if (!checks.setupChecks[s].spreadExceeded) continue;
    text += listed++ == 0 ? ": " : ", ";
    text += "set-up " + std::to_string(s + 1) + " (line " + std::to_string(run.reduction.setups[s].firstLine) + ") " +
            SignedMillimetres(*run.reduction.setups[s].pairSpreadMm / 1000.0) + " mm";
  }
  text += "\n";
}

// A change point with a known height, checked as the closing point is.
void AppendKnownPoint(std::string& text, const KnownPointCheck& point, const CheckSettings& settings) {
  text += "  Known point " + Printable(point.point) + " (line " + std::to_string(point.line) + ") at " +
          MetresText(point.height) + " m, known " + MetresText(point.knownHeight) + " m (" +
          Printable(point.knownFrom) + "): misclosure " + SignedMillimetres(point.misclosure) + " mm";
  if (point.withinTolerance) {
    text += ", allowed +-" + MillimetresText(*point.allowed) + " mm (" + DecimalText(settings.toleranceMm, 1) +
            " mm x sqrt " + DecimalText(*point.distance / 1000.0, 4) +
            " km): " + (*point.withinTolerance ? "within tolerance" : "OUTSIDE TOLERANCE") + "\n";
  } else {
    text += "; not checked: a sight distance is missing\n";
  }
}

// The run's levelling below its table: procedure, start, sums with the
// arithmetic check, set-ups, length, balance and the misclosure's verdict.
std::string LevellingText(const ReducedRun& run) {
  const RunReduction& reduction = run.reduction;
  const RunChecks& checks = run.checks;
  if (checks.setups == 0) return "\n  Levelling: no set-up (no back and fore sights) to reduce\n";
  std::string text = "\n  Levelling: " + std::string(ProcedureName(reduction.procedure)) + " procedure (by the labels)";
  if (reduction.flagDisagrees) {
    text += std::string("; the file's paired flag is ") + (run.input.pairedFlag ? "on" : "off") + ", the labels decide";
  }
  text += ", " + Plural(checks.setups, "set-up", "set-ups");
  if (checks.reducedSetups != checks.setups) text += " (" + std::to_string(checks.reducedSetups) + " reduced)";
  text += "\n";
  if (reduction.startHeightAssumed) {
    text += "  Start: no start height given, reduced from 0.0000 m\n";
  } else {
    text += "  Start: " + Printable(StartPointOf(run.input)) + " at " + MetresText(reduction.startHeight) + " m";
    if (!run.checks.startFrom.empty()) text += " (known: " + Printable(run.checks.startFrom) + ")";
    text += "\n";
  }
  text += "  Sum of back readings " + MetresText(checks.sumBack) + " m, of fore readings " +
          MetresText(checks.sumFore) + " m: back - fore = " + MetresText(checks.riseMinusFall) + " m";
  if (checks.heightChange) {
    const bool agrees = std::abs(*checks.heightChange - checks.riseMinusFall) < 0.00005;
    text += ", last - first height = " + MetresText(*checks.heightChange) + " m (arithmetic check " +
            (agrees ? "agrees" : "DIFFERS") + ")";
  }
  text += "\n  Length " + (checks.distance ? DecimalText(*checks.distance, 2) + " m" : std::string("unknown"));
  if (checks.accumulatedImbalance) {
    text += "; distance imbalance (back - fore) accumulated " + DecimalText(*checks.accumulatedImbalance, 2) + " m";
    if (checks.accumulatedImbalanceExceeded) {
      text += " (OVER " + DecimalText(*run.settings.maxAccumulatedImbalance, 2) + ")";
    }
    text += ", per set-up ";
    AppendImbalances(text, checks.setupChecks, run.settings.maxImbalance);
  }
  text += "\n";
  AppendSpreads(text, run);
  if (checks.closingHeight) {
    text += "  Closing point " + Printable(checks.closingPoint) + " at " + MetresText(*checks.closingHeight) + " m";
    if (checks.knownHeight) {
      text += ", known " + MetresText(*checks.knownHeight) + " m (" + Printable(checks.knownFrom) + ")";
    }
    text += "\n";
  }
  if (checks.withinTolerance) {
    text += "  Misclosure " + SignedMillimetres(*checks.misclosure) + " mm, allowed +-" +
            MillimetresText(*checks.allowed) + " mm (" + DecimalText(run.settings.toleranceMm, 1) + " mm x sqrt " +
            DecimalText(*checks.distance / 1000.0, 4) +
            " km): " + (*checks.withinTolerance ? "within tolerance" : "OUTSIDE TOLERANCE") + "\n";
  } else if (checks.misclosure) {
    text += "  Misclosure " + SignedMillimetres(*checks.misclosure) + " mm; not checked: a sight distance is missing\n";
  } else {
    text += std::string("  Misclosure not checked: ") +
            (!checks.closingHeight           ? "the run could not be reduced to its end"
             : checks.reducedFromAssumedZero ? "the run was reduced from an assumed 0, not from a known height"
                                             : "no known height for the closing point") +
            "\n";
  }
  for (const KnownPointCheck& point : checks.knownPoints) AppendKnownPoint(text, point, run.settings);
  return text;
}

}  // namespace

void TableWriter::Cell::Set(std::string_view utf8) {
  std::size_t length = std::min(utf8.size(), kRoom);
  // Cut only between characters.
  while (length < utf8.size() && length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  std::memcpy(text, utf8.data(), length);
  size = static_cast<std::uint8_t>(length);
  width = static_cast<std::uint8_t>(DisplayWidth(View()));
  whole = size;
  SpacesAfter();
}

void TableWriter::Cell::SetAscii(const char* begin, const char* end) {
  size = static_cast<std::uint8_t>(end - begin);
  if (begin != text) std::memcpy(text, begin, size);
  width = size;
  whole = size;
  SpacesAfter();
}

void TableWriter::Cell::SetAsciiFromRoom(const char* begin, std::size_t count) {
  static_assert(kRoom >= kSourceRoom, "a whole source fits in a cell");
  if (count <= kSourceRoom) {
    std::memcpy(text, begin, kSourceRoom);  // one copy of fixed size, not a call
  } else {
    std::memcpy(text, begin, count);
  }
  size = static_cast<std::uint8_t>(count);
  width = size;
  whole = size;
  SpacesAfter();
}

void TableWriter::Cell::SpacesAfter() {
  if (size + kStore <= kRoom) std::memset(text + size, ' ', kStore);
}

void TableWriter::Cell::FindPoint() {
  const void* point = std::memchr(text, '.', size);
  if (point != nullptr) whole = static_cast<std::uint8_t>(static_cast<const char*>(point) - text);
}

// Inlined into MakeRow, which calls it for three columns of every row.
inline void TableWriter::Cell::SetNumber(std::string_view number) {
  static_assert(ValueText::kMost >= kSourceRoom, "a value's text has the room of a source");
  SetAsciiFromRoom(number.data(), number.size());
  FindPoint();
}

inline void TableWriter::Cell::SetMetres(const std::optional<double>& metres) {
  SetAscii(text, metres ? WriteMetresText(text, *metres) : text);
  // Metres have four decimals, unless too large for them.
  if (size >= 5 && text[size - 5] == '.') {
    whole = static_cast<std::uint8_t>(size - 5);
  } else {
    FindPoint();
  }
}

void TableWriter::MakeRow(const PointRecord& point, Row& row) {
  Cell* cells = row.cells;
  scratch_.SetInteger(point.line);
  cells[0].SetAsciiFromRoom(scratch_.text, scratch_.size);
  // Most names are printable ASCII, to be shown as they are.
  const bool ascii = IsPrintableAscii(point.name, Cell::kRoom);
  if (ascii && point.name.size() <= RecordText::kInline) {
    static_assert(RecordText::kInline >= Cell::kSourceRoom, "a short name has the room of a source");
    cells[1].SetAsciiFromRoom(point.name.data(), point.name.size());
  } else if (ascii) {
    cells[1].SetAscii(point.name.data(), point.name.data() + point.name.size());
  } else {
    printable_.clear();
    AppendPrintable(printable_, point.name);
    cells[1].Set(printable_);
  }
  if (point.block) {
    const std::string_view block = blockText_.Of(*point.block);
    cells[2].SetAsciiFromRoom(block.data(), block.size());
  } else {
    cells[2].SetAscii(cells[2].text, cells[2].text);
  }
  static_assert(kKindNameRoom >= Cell::kSourceRoom, "a kind's name has the room of a source");
  const std::string_view kind = KnownKindName(point.kind);
  if (!point.IsSight()) {
    cells[3].SetAscii(cells[3].text, cells[3].text);
  } else if (!kind.empty()) {
    cells[3].SetAsciiFromRoom(kind.data(), kind.size());
  } else {
    cells[3].SetAscii(cells[3].text, WriteIntegerText(cells[3].text, *point.kind));
  }
  cells[4].SetNumber(TextOf(point.valueA, scratch_));
  cells[5].SetNumber(TextOf(point.valueB, scratch_));
  cells[6].SetNumber(TextOf(point.value, scratch_));
  cells[7].SetMetres(point.height);
  cells[8].SetAscii(cells[8].text, WriteMarked(cells[8].text, point));
}

void TableWriter::Measure(const Row* rows, std::size_t count) {
  // The widths grow in local variables, which stay in registers over the
  // rows, and are stored once.
  std::size_t widths[kColumns];
  NumberWidths numbers[kColumns];
  std::copy(widths_, widths_ + kColumns, widths);
  std::copy(numberWidths_, numberWidths_ + kColumns, numbers);
  for (const Row* row = rows; row != rows + count; ++row) {
#pragma GCC unroll 9
    for (std::size_t c = 0; c < kColumns; ++c) {
      const Cell& cell = row->cells[c];
      if (kColumnList[c].align == Align::kDecimalPoint) {
        // The column's width follows in PlanColumns.
        numbers[c].whole = std::max<std::size_t>(numbers[c].whole, cell.whole);
        numbers[c].fraction = std::max<std::size_t>(numbers[c].fraction, cell.size - cell.whole);
      } else {
        widths[c] = std::max<std::size_t>(widths[c], cell.width);
      }
    }
  }
  std::copy(widths, widths + kColumns, widths_);
  std::copy(numbers, numbers + kColumns, numberWidths_);
}

namespace {

// The row's pieces are written one after the other, each with one 16-byte
// store (kStore) where it fits: what such a store puts past the piece is
// written over by the next piece, or lies past the line's end.

char* PutSpaces(char* at, std::size_t count) {
  if (count <= kStore) {
    std::memset(at, ' ', kStore);  // one store, not a call
  } else {
    std::memset(at, ' ', count);
  }
  return at + count;
}

// `text` has room for a store, whatever its size.
char* PutText(char* at, const char* text, std::size_t size) {
  if (size <= kStore) {
    std::memcpy(at, text, kStore);
  } else {
    std::memcpy(at, text, size);
  }
  return at + size;
}

}  // namespace

// The row as one line; headings are flush right over numbers. Spaces after
// the last text are left out.
void TableWriter::WriteRow(const Row& row, bool heading) {
  static_assert(Cell::kRoom >= kStore, "PutText reads a whole store from a cell");
  std::size_t most = 2 + kStore;
  for (std::size_t c = 0; c < kColumns; ++c) most += widths_[c] + row.cells[c].size + 3;
  char* const start = out_.Reserve(most);
  char* at = start;
  char* lastText = start;  // the end of the last cell's text
  std::size_t spaces = 1;  // spaces due before the next text
  for (std::size_t c = 0; c < kColumns; ++c) {
    const Align align = heading && kColumnList[c].align == Align::kDecimalPoint ? Align::kRight : kColumnList[c].align;
    const Cell& cell = row.cells[c];
    std::size_t before = 0;
    std::size_t after = 0;
    if (align == Align::kDecimalPoint && cell.size > 0) {
      // Numbers line up on their decimal points, flush right.
      before = numberWidths_[c].whole - std::min<std::size_t>(numberWidths_[c].whole, cell.whole);
      after = numberWidths_[c].fraction - std::min<std::size_t>(numberWidths_[c].fraction, cell.size - cell.whole);
    }
    const std::size_t pad = widths_[c] - std::min(widths_[c], before + cell.width + after);
    spaces += 1;  // the space between columns
    if (align != Align::kLeft) spaces += pad + before;
    if (cell.size > 0) {
      at = PutText(PutSpaces(at, spaces), cell.text, cell.size);
      lastText = at;
      spaces = 0;
    }
    spaces += after + (align == Align::kLeft ? pad : 0) + 1;
  }
  *lastText++ = '\n';
  out_.Commit(lastText);
  out_.EndRecord();
}

void TableWriter::PlanColumns() {
  std::size_t start = 2;  // two spaces before each column
  for (std::size_t c = 0; c < kColumns; ++c) {
    switch (kColumnList[c].align) {
      case Align::kLeft:
        anchor_[c] = start;
        mostLead_[c] = 0;
        mostRest_[c] = widths_[c];
        break;
      case Align::kRight:
        anchor_[c] = start + widths_[c];
        mostLead_[c] = widths_[c];
        mostRest_[c] = 0;
        break;
      case Align::kDecimalPoint:
        // The numbers stand flush right in their column.
        widths_[c] = std::max(widths_[c], numberWidths_[c].whole + numberWidths_[c].fraction);
        anchor_[c] = start + widths_[c] - numberWidths_[c].fraction;
        mostLead_[c] = numberWidths_[c].whole;
        mostRest_[c] = numberWidths_[c].fraction;
        break;
    }
    start += widths_[c] + 2;
  }
  lineWidth_ = start;
}

template <bool kMeasured>
bool TableWriter::WritePlannedRow(const Row& row) {
  static_assert(Cell::kRoom >= kStore, "PutText reads a whole store from a cell");
  // Room for the spaces in whole stores, and for texts whose bytes outnumber
  // their cells on the screen.
  char* const start = out_.Reserve(lineWidth_ + kStore + kColumns * Cell::kRoom);
  for (std::size_t at = 0; at < lineWidth_; at += kStore) std::memset(start + at, ' ', kStore);
  char* end = start;
  std::size_t extraBytes = 0;  // bytes beyond the screen width of the texts so far
  // Unrolled, each column's alignment is known where its text is placed.
#pragma GCC unroll 9
  for (std::size_t c = 0; c < kColumns; ++c) {
    const Cell& cell = row.cells[c];
    if (cell.size == 0) continue;
    const Align align = kColumnList[c].align;
    const std::size_t lead = align == Align::kLeft ? 0 : (align == Align::kRight ? cell.width : cell.whole);
    // A measured row fits by the measure; only a later row is checked.
    if (!kMeasured && (lead > mostLead_[c] || cell.width - lead > mostRest_[c])) return false;
    end = PutText(start + anchor_[c] - lead + extraBytes, cell.text, cell.size);
    extraBytes += cell.size - cell.width;
  }
  *end++ = '\n';
  out_.Commit(end);
  out_.EndRecord();
  return true;
}

void TableWriter::WriteHeadingAndMeasuredRows() {
  Row heading;
  for (std::size_t c = 0; c < kColumns; ++c) {
    heading.cells[c].Set(kColumnList[c].heading);
    widths_[c] = heading.cells[c].width;
    numberWidths_[c] = NumberWidths();
  }
  Measure(measured_.data(), measuredCount_);
  PlanColumns();
  WriteRow(heading, true);
  for (std::size_t r = 0; r < measuredCount_; ++r) WritePlannedRow<true>(measured_[r]);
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
  if (!WritePlannedRow<false>(row_)) WriteRow(row_, false);
}

void TableWriter::RunEnds(const RunSummary& run) {
  if (!widthsFixed_ && measuredCount_ > 0) WriteHeadingAndMeasuredRows();
  if (run.points == 0) out_.Append("  (no points)\n");
  if (run.dropped > 0)
    out_.Append("  " + Plural(run.dropped, "point", "points") + " begun but never committed, not shown\n");
  if (run.levelling != nullptr) out_.Append(LevellingText(*run.levelling));
  out_.EndRecord();
}

void TableWriter::FileEnds(const FileSummary& file) {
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
