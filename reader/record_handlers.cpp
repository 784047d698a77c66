/*
 * Turns one record line, picked by its numeric code, into stored state or calls on the host's
 * sink. Notes, job names and block numbers only change the context; run starts and sights read
 * them back, so records must be dispatched in file order. Both of those open a point, fill it from
 * fixed columns and then commit it, though a run start leaves out the commit when its value is
 * zero.
 */
#include "reader/record_handlers.h"

#include <cstring>
#include <string_view>

#include "reader/field_helpers.h"

namespace Reader {
namespace {

using namespace std::string_view_literals;

// A point name field (four characters) as a NUL-terminated text for the sink.
class PointName {
 public:
  // The field must hold at most four characters, since nothing here checks the length before
  // copying; callers cut it with SliceField at kNameWidth. A short "AB" is stored as A, B, NUL.
  explicit PointName(std::string_view field) {
    // An empty field may have no data pointer at all, which memcpy must not
    // be given; copy() copies nothing then.
    field.copy(text_, field.size());
    text_[field.size()] = '\0';
  }
  const char* c_str() const { return text_; }

 private:
  static constexpr std::size_t kFieldWidth = 4;
  char text_[kFieldWidth + 1];
};

constexpr std::size_t kNameStart = 4, kNameWidth = 4;

bool NamesPairedOrder(std::string_view text) {
  for (std::string_view order : {"BFFB"sv, "FBBF"sv, "BFBF"sv, "BBFF"sv, "FFBB"sv}) {
    if (text.find(order) != std::string_view::npos) return true;
  }
  return false;
}

// The answer comes from the sink, not from the context, so ClassifySight must have set the new
// kind before this asks.
void CheckBackSight(const ImportContext& context, ILevelDataSink& sink) {
  if (sink.QuerySightKind(-1) == SightKindBack) sink.MarkBackSightLine(context.lineNumber);
}

void CheckForeSight(const ImportContext& context, ILevelDataSink& sink) {
  if (sink.QuerySightKind(-1) == SightKindFore) sink.MarkForeSightLine(context.lineNumber);
}

// Matches whole labels, so the caller trims first. An unknown label makes no sink call here, and
// the point is still committed without a kind.
void ClassifySight(std::string_view label, const ImportContext& context, ILevelDataSink& sink) {
  if (label == "BS"sv) {
    sink.SetSightKind(SightKindBack);
    CheckBackSight(context, sink);
  } else if (label == "BS1"sv || label == "BS2"sv) {
    sink.SetSightKind(SightKindBack);
    // Once a note has switched the paired procedure on, numbered sights are neither queried nor
    // marked; plain BS and FS still are.
    if (!context.pairedA) CheckBackSight(context, sink);
  } else if (label == "FS"sv) {
    sink.SetSightKind(SightKindFore);
    CheckForeSight(context, sink);
  } else if (label == "FS1"sv || label == "FS2"sv) {
    sink.SetSightKind(SightKindFore);
    if (!context.pairedA) CheckForeSight(context, sink);
  } else if (label == "IS"sv || label == "IS1"sv || label == "IS2"sv) {
    sink.SetSightKind(SightKindIntermediate);
  } else if (label == "FIX"sv || label == "FIX1"sv || label == "FIX2"sv) {
    sink.SetSightKind(SightKindFixed);
  }
}

}  // namespace

void HandleProcedureNote(ImportContext& context) {
  const std::string_view line = context.line;
  if (line.find("LVProcess:"sv) == std::string_view::npos) return;
  constexpr std::size_t kSkipped = 12;
  // The twelve characters are counted from the start of the line, not from where the marker was
  // found: "13LVProcess:BFFB" leaves "BFFB".
  if (line.size() > kSkipped && NamesPairedOrder(line.substr(kSkipped))) {
    context.pairedA = true;
    context.pairedB = true;
  }
}

void HandleJobRecord(ImportContext& context) {
  constexpr std::size_t kJobStart = 4;
  // substr throws when its start lies past the end, so lines too short for a name give an empty
  // view instead.
  const std::string_view rest = context.line.size() > kJobStart ? context.line.substr(kJobStart) : std::string_view{};
  context.jobName.assign(TrimSpaces(rest));
  context.jobName += " - ";
}

void HandleRunStart(ImportContext& context, ILevelDataSink& sink) {
  const std::string_view name = SliceField(context.line, kNameStart, kNameWidth);
  // Rebuilt from the job name each time, so runs don't pile up: "Site 4 - " and "BM01" give "Site
  // 4 - BM01".
  context.runName.assign(context.jobName);
  context.runName += name;
  sink.SetRunName(context.runName.c_str());
  sink.SetPairedProcedureB(context.pairedB);
  sink.SetPairedProcedureA(context.pairedA);
  sink.BeginPoint();
  sink.SetPointName(PointName(name).c_str());
  const double value = ParseDecimal(SliceField(context.line, 24, 10));
  sink.SetPointValue(value);
  // A starting point without a value stays uncommitted; NaN is not 0.0.
  if (value != 0.0) sink.CommitPoint();
}

void HandleBlockRecord(ImportContext& context) { context.blockNumber = ParseInteger(SliceField(context.line, 4, 5)); }

void HandleSightRecord(ImportContext& context, ILevelDataSink& sink) {
  const std::string_view line = context.line;
  sink.BeginPoint();
  sink.SetPointName(PointName(SliceField(line, kNameStart, kNameWidth)).c_str());
  sink.SetBlockNumber(context.blockNumber);
  sink.SetSightValueA(ParseDecimal(SliceField(line, 8, 10)));
  sink.SetSightValueB(ParseDecimal(SliceField(line, 18, 10)));
  // With "63NMBM01   1.52340    25.120BS" the values are 1.5234 and 25.12 and the label is "BS".
  // CommitPoint has to come last, after the kind is set.
  ClassifySight(TrimSpaces(SliceField(line, 28, 16)), context, sink);
  sink.CommitPoint();
}

void DispatchRecord(unsigned code, ImportContext& context, ILevelDataSink& sink) {
  switch (code) {
    case 0:
    case 6:
    case 13:
      HandleProcedureNote(context);
      break;
    case 10:
      HandleJobRecord(context);
      break;
    case 61:
      HandleRunStart(context, sink);
      break;
    case 62:
      HandleBlockRecord(context);
      break;
    case 63:
      HandleSightRecord(context, sink);
      break;
    default:
      break;
  }
}

}  // namespace Reader
