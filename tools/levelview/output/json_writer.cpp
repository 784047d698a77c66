/*
 * Writes the records of an import as JSON Lines, one object to a line, into an output buffer it
 * does not own. The Append functions go straight to that buffer; the Put functions write through a
 * cursor into room reserved beforehand, which counts only once it is committed. The file member is
 * escaped once, when a file begins or fails, and repeated in each object up to the next such call,
 * so that call has to come first. A value that is missing is mostly written as null, not left out,
 * so that objects of one type keep the same fields.
 */
#include "tools/levelview/output/json_writer.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "levelling/reduced_run.h"
#include "tools/levelview/output/kind_name.h"
#include "tools/levelview/output/measure_text.h"
#include "tools/levelview/output/number_text.h"

namespace Levelview {
namespace {

// Appends to a string as OutputBuffer appends to the output.
struct StringOut {
  std::string& text;
  void Append(std::string_view more) { text.append(more); }
  void Append(char c) { text += c; }
};

// A JSON string: the text is valid UTF-8; quotes, backslashes and control
// characters are escaped, everything else is written as it is.
template <typename Out>
void AppendString(Out& out, std::string_view utf8) {
  // Copies the text in stretches, each ending before a byte that needs an escape. For a"b the
  // quote at index 1 first flushes a, then writes the escaped quote and sets plain to 2; the b
  // follows after the loop.
  out.Append('"');
  std::size_t plain = 0;  // start of the bytes not yet written
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Unsigned, because a UTF-8 byte of 0x80 or more is negative where char is signed and would
    // pass for a control character.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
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
  // When the last byte was escaped, plain equals the size; substr allows that and gives an empty
  // view.
  out.Append(utf8.substr(plain));
  out.Append('"');
}

std::string StringText(std::string_view utf8) {
  std::string text;
  StringOut out{text};
  AppendString(out, utf8);
  return text;
}

// The same on a cursor: room for 6 bytes per byte of the text.
void PutString(OutputBuffer::Cursor& at, std::string_view utf8) {
  // Goes byte by byte, with the same escapes as AppendString. The two quotes come on top of the 6
  // bytes per byte, so the caller has to reserve them too.
  at.Char('"');
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      at.Char(c);
      continue;
    }
    static const char kHex[] = "0123456789abcdef";
    switch (byte) {
      case '"':
        at.Literal("\\\"");
        break;
      case '\\':
        at.Literal("\\\\");
        break;
      case '\n':
        at.Literal("\\n");
        break;
      case '\r':
        at.Literal("\\r");
        break;
      case '\t':
        at.Literal("\\t");
        break;
      default:
        at.Literal("\\u00");
        at.Char(kHex[byte >> 4]);
        at.Char(kHex[byte & 0xF]);
    }
  }
  at.Char('"');
}

// A record's text as a JSON string.
inline void PutRecordText(OutputBuffer::Cursor& at, const RecordText& text) { PutString(at, text); }

// `text` is the value's shortest text.
inline void PutNumberText(OutputBuffer::Cursor& at, const std::optional<double>& value, std::string_view text) {
  // ShortText may read kShortRoom bytes whatever the length of the text. The assertion covers just
  // the storage of a ValueText, so `text` has to be a view into one or into something with as much
  // room.
  static_assert(ValueText::kMost >= OutputBuffer::Cursor::kShortRoom, "a value's text has the room to copy");
  if (!value) {
    at.Literal("null");
  } else if (*value == 0 && std::signbit(*value)) {
    // Negative zero is written with a fraction, since a reader that takes a number without one as
    // an integer would lose the sign.
    at.Literal("-0.0");
  } else if (std::isfinite(*value)) {
    at.ShortText(text);
  } else {
    // JSON has no number for infinity or NaN, so their text becomes a string.
    at.Char('"');
    at.Text(text);
    at.Char('"');
  }
}

// Without a value the text stays unset, which does no harm: PutNumberText writes null before it
// looks at the text.
void PutNumber(OutputBuffer::Cursor& at, const std::optional<double>& value) {
  ValueText text;
  if (value) text.Set(*value);
  PutNumberText(at, value, text.View());
}

// Metres with four decimals; a value that is not a finite number as a
// string, as PutNumber writes it.
void PutMetres(OutputBuffer::Cursor& at, const std::optional<double>& metres) {
  if (metres && std::isfinite(*metres)) {
    at.Metres(*metres);
  } else {
    PutNumber(at, metres);
  }
}

void AppendMetres(OutputBuffer& out, const std::optional<double>& metres) {
  // The 2 extra bytes are for the quotes around a value that is not finite.
  OutputBuffer::Cursor at(out.Reserve(kNumberTextMax + 2));
  PutMetres(at, metres);
  out.Commit(at.End());
}

inline void PutInteger(OutputBuffer::Cursor& at, const std::optional<std::int32_t>& value) {
  if (value) {
    at.Integer(*value);
  } else {
    at.Literal("null");
  }
}

// A plain bool converts to the optional and so comes out as true or false; null needs an empty
// optional.
void AppendBool(OutputBuffer& out, const std::optional<bool>& value) {
  out.Append(!value ? "null" : (*value ? "true" : "false"));
}

void AppendCount(OutputBuffer& out, std::size_t count) { out.AppendInteger(static_cast<std::int64_t>(count)); }

// `present` decides between null and a string, not the text itself: an empty text that is present
// is written as "".
void AppendText(OutputBuffer& out, std::string_view utf8, bool present) {
  if (present) {
    AppendString(out, utf8);
  } else {
    out.Append("null");
  }
}

void End(OutputBuffer& out) {
  out.Append("}\n");
  out.EndRecord();
}

}  // namespace

// Leaves the object open; the caller adds members, each with its own leading comma, and closes it
// with End. `type` is not escaped, so it has to be a plain word.
void JsonLinesWriter::Begin(std::string_view type) {
  out_.Append("{\"type\":\"");
  out_.Append(type);
  out_.Append('"');
  out_.Append(fileField_);
}

void JsonLinesWriter::FileBegins(const FileHeading& file) {
  // Has to be set before Begin, which writes it. It carries its leading comma and is escaped
  // already, so later objects copy it as it stands.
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
  // A run without a name gives null, one with an empty name "".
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

// A line the plug-in marked: mostly the point's own, whose text it has.
inline void JsonLinesWriter::PutMarkedLine(OutputBuffer::Cursor& at, const PointRecord& point,
                                           const std::optional<std::int32_t>& line) {
  if (line && *line == point.line) {
    at.ShortText(lineText_.View());
  } else {
    PutInteger(at, line);
  }
}

void JsonLinesWriter::PointCommitted(const PointRecord& point) {
  // The longest a point's object can be, but for its name.
  constexpr std::size_t kFixedMost = 512;
  // All writes below go into this one reservation, so whatever is added to the object has to be
  // counted here. A name of 10 bytes and a label of 4 add 84 bytes to the fixed part and the file
  // member, as each byte may become a six-byte escape.
  OutputBuffer::Cursor at(
      out_.Reserve(kFixedMost + fileField_.size() + 6 * point.name.size() + 6 * point.label.size()));
  // Run number 0 is not skipped here, unlike in RunBegins and RunEnds: such a point is written
  // without a run or summary object to go with it.
  if (point.IsSight()) {
    at.Literal("{\"type\":\"sight\"");
  } else {
    at.Literal("{\"type\":\"point\"");
  }
  at.Text(fileField_);
  at.Literal(",\"run\":");
  at.ShortText(runText_.Of(static_cast<std::int64_t>(point.run)));
  at.Literal(",\"line\":");
  lineText_.SetInteger(point.line);
  at.ShortText(lineText_.View());
  at.Literal(",\"name\":");
  PutRecordText(at, point.name);
  at.Literal(",\"block\":");
  if (point.block) {
    at.ShortText(blockText_.Of(*point.block));
  } else {
    at.Literal("null");
  }
  at.Literal(",\"value\":");
  // The three values share scratch_, so each text has to be written before the next TextOf call
  // may overwrite it.
  PutNumberText(at, point.value, TextOf(point.value, scratch_));
  at.Literal(",\"reading\":");
  PutNumberText(at, point.valueA, TextOf(point.valueA, scratch_));
  at.Literal(",\"distance\":");
  PutNumberText(at, point.valueB, TextOf(point.valueB, scratch_));
  at.Literal(",\"height\":");
  PutMetres(at, point.height);
  // Left out altogether, not null, unless ShowAdjustedHeights was called.
  if (adjusted_) {
    at.Literal(",\"adjusted_height\":");
    PutMetres(at, point.adjustedHeight);
  }
  at.Literal(",\"label\":");
  if (point.IsSight()) {
    PutRecordText(at, point.label);
  } else {
    at.Literal("null");
  }
  at.Literal(",\"kind\":\"");
  // Needs no escaping, as it writes a fixed name or digits. Kind 3 gives "intermediate", no kind
  // "none", and 7 the string "7", so the member is a string in each case.
  PutKind(at, point.kind);
  at.Literal("\",\"back_sight_line\":");
  PutMarkedLine(at, point, point.backSightLine);
  at.Literal(",\"fore_sight_line\":");
  PutMarkedLine(at, point, point.foreSightLine);
  at.Literal("}\n");
  out_.Commit(at.End());
  out_.EndRecord();
}

void JsonLinesWriter::RunEnds(const RunSummary& run) {
  if (run.number == 0) return;
  Begin("summary");
  out_.Append(",\"run\":");
  AppendCount(out_, run.number);
  out_.Append(",\"points\":");
  AppendCount(out_, run.points);
  out_.Append(",\"dropped\":");
  AppendCount(out_, run.dropped);
  if (run.levelling != nullptr) {
    AppendLevelling(*run.levelling);
  } else {
    // Not reduced: the same fields, without values.
    out_.Append(
        ",\"procedure\":null,\"paired_flag\":null,\"flag_disagrees\":null,\"start_point\":null,"
        "\"start_height\":null,\"start_height_assumed\":null,\"setups\":null,\"reduced_setups\":null,"
        "\"complete\":false,\"sum_back\":null,\"sum_fore\":null,\"back_minus_fore\":null,\"height_change\":null,"
        "\"distance\":null,\"setup_imbalances\":null,\"accumulated_imbalance\":null,\"imbalances_exceeded\":null,"
        "\"accumulated_imbalance_exceeded\":null,\"pair_spreads\":null,\"spreads_exceeded\":null,"
        "\"closing_point\":null,"
        "\"closing_height\":null,\"known_height\":null,\"known_from\":null,\"misclosure\":null,\"allowed\":null,"
        "\"within_tolerance\":null,\"known_points\":null,\"known_points_outside\":null");
  }
  End(out_);
}

void JsonLinesWriter::AppendLevelling(const ReducedRun& run) {
  // The fields and their order match the text RunEnds writes for a run that was not reduced; a
  // field added here has to be added there as well. There "complete" is false, the rest null.
  const RunReduction& reduction = run.reduction;
  const RunChecks& checks = run.checks;
  // Puts the comma first, so it fits only where a member already stands before it in the object.
  const auto field = [this](const char* name) {
    out_.Append(",\"");
    out_.Append(name);
    out_.Append("\":");
  };
  const auto metres = [&](const char* name, const std::optional<double>& value) {
    field(name);
    AppendMetres(out_, value);
  };
  field("procedure");
  AppendString(out_, ProcedureName(reduction.procedure));
  field("paired_flag");
  AppendBool(out_, run.input.pairedFlag);
  field("flag_disagrees");
  AppendBool(out_, reduction.flagDisagrees);
  field("start_point");
  AppendText(out_, run.input.startName, run.input.startLine != 0);
  metres("start_height", reduction.startHeight);
  field("start_height_assumed");
  AppendBool(out_, reduction.startHeightAssumed);
  field("setups");
  AppendCount(out_, checks.setups);
  field("reduced_setups");
  AppendCount(out_, checks.reducedSetups);
  field("complete");
  AppendBool(out_, reduction.complete);
  metres("sum_back", checks.sumBack);
  metres("sum_fore", checks.sumFore);
  metres("back_minus_fore", checks.riseMinusFall);
  metres("height_change", checks.heightChange);
  metres("distance", checks.distance);
  field("setup_imbalances");
  out_.Append('[');
  for (std::size_t s = 0; s < checks.setupChecks.size(); ++s) {
    if (s > 0) out_.Append(',');
    // A set-up without an imbalance still takes its place, as null, so that the position in the
    // array remains the index of the set-up check.
    AppendMetres(out_, checks.setupChecks[s].imbalance);
  }
  out_.Append(']');
  metres("accumulated_imbalance", checks.accumulatedImbalance);
  field("imbalances_exceeded");
  AppendCount(out_, checks.imbalancesExceeded);
  field("accumulated_imbalance_exceeded");
  AppendBool(out_, checks.accumulatedImbalanceExceeded);
  field("pair_spreads");
  out_.Append('[');
  for (std::size_t s = 0; s < reduction.setups.size(); ++s) {
    if (s > 0) out_.Append(',');
    const std::optional<double>& spreadMm = reduction.setups[s].pairSpreadMm;
    // Millimetres to metres, as for the other lengths: 1.2 mm is written as 0.0012. With four
    // decimals, anything finer than a tenth of a millimetre is rounded away.
    AppendMetres(out_, spreadMm ? std::optional<double>(*spreadMm / 1000.0) : std::nullopt);
  }
  out_.Append(']');
  field("spreads_exceeded");
  AppendCount(out_, checks.spreadsExceeded);
  field("closing_point");
  // The closing height tells whether there is a closing point; without one the name is null,
  // whatever it holds.
  AppendText(out_, checks.closingPoint, checks.closingHeight.has_value());
  metres("closing_height", checks.closingHeight);
  metres("known_height", checks.knownHeight);
  field("known_from");
  AppendText(out_, checks.knownFrom, checks.knownHeight.has_value());
  metres("misclosure", checks.misclosure);
  metres("allowed", checks.allowed);
  field("within_tolerance");
  AppendBool(out_, checks.withinTolerance);
  field("known_points");
  out_.Append('[');
  for (const KnownPointCheck& point : checks.knownPoints) {
    // Finds the first element by its address, so the loop has to go by reference: a copy would
    // never match, and the array would start with a comma.
    if (&point != checks.knownPoints.data()) out_.Append(',');
    // Written by hand because `field` would put a comma right after the brace.
    out_.Append("{\"point\":");
    AppendString(out_, point.point);
    out_.Append(",\"line\":");
    out_.AppendInteger(point.line);
    metres("height", point.height);
    metres("known_height", point.knownHeight);
    field("known_from");
    AppendString(out_, point.knownFrom);
    metres("distance", point.distance);
    metres("misclosure", point.misclosure);
    metres("allowed", point.allowed);
    field("within_tolerance");
    AppendBool(out_, point.withinTolerance);
    out_.Append('}');
  }
  out_.Append(']');
  field("known_points_outside");
  AppendCount(out_, checks.knownPointsOutside);
}

void JsonLinesWriter::Warning(const WarningRecord& warning) {
  Begin("warning");
  out_.Append(",\"line\":");
  // A warning that belongs to no line has 0 here and gets null.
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
  Begin("file_summary");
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
  // Sets the file member itself, so the error names the right file even when FileBegins was not
  // called for it.
  fileField_ = ",\"file\":" + StringText(path);
  Begin("error");
  out_.Append(",\"message\":");
  AppendString(out_, message);
  End(out_);
}

void JsonLinesWriter::WriteDoubleRuns(const JobOverview& overview, const std::vector<DoubleRun>& doubleRuns) {
  for (const DoubleRun& pair : doubleRuns) {
    // The pair holds indices into overview.runs, used unchecked, so both arguments have to come
    // from the same job.
    const RunOverview& forward = overview.runs[pair.forward];
    const RunOverview& back = overview.runs[pair.back];
    // Does not use Begin: its file member would name the last file read, while a pair can span two
    // files, each named in a member of its own.
    out_.Append("{\"type\":\"double_run\",\"from\":");
    AppendString(out_, forward.ends.from);
    out_.Append(",\"to\":");
    AppendString(out_, forward.ends.to);
    out_.Append(",\"forward_file\":");
    AppendString(out_, forward.file);
    out_.Append(",\"forward_run\":");
    AppendCount(out_, forward.number);
    out_.Append(",\"forward_height_change\":");
    AppendMetres(out_, forward.ends.heightChange);
    out_.Append(",\"forward_distance\":");
    AppendMetres(out_, forward.ends.distance);
    out_.Append(",\"back_file\":");
    AppendString(out_, back.file);
    out_.Append(",\"back_run\":");
    AppendCount(out_, back.number);
    out_.Append(",\"back_height_change\":");
    AppendMetres(out_, back.ends.heightChange);
    out_.Append(",\"back_distance\":");
    AppendMetres(out_, back.ends.distance);
    out_.Append(",\"discrepancy\":");
    AppendMetres(out_, pair.discrepancy);
    out_.Append(",\"allowed\":");
    AppendMetres(out_, pair.allowed);
    out_.Append(",\"within_tolerance\":");
    AppendBool(out_, pair.withinTolerance);
    End(out_);
  }
}

}  // namespace Levelview
