#include "reader/record_handlers.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "reader/field_helpers.h"
#include "reader/point_name.h"

namespace Reader {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kNameStart = 4, kNameWidth = 4;

bool NamesPairedOrder(std::string_view text) {
  for (std::string_view order : {"BFFB"sv, "FBBF"sv, "BFBF"sv, "BBFF"sv, "FFBB"sv}) {
    if (text.find(order) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

void HandleProcedureNote(ImportContext& context) {
  const std::string_view line = context.line;
  if (line.find("LVProcess:"sv) == std::string_view::npos) return;
  constexpr std::size_t kSkipped = 12;
  if (line.size() > kSkipped && NamesPairedOrder(line.substr(kSkipped))) {
    context.pairedA = true;
    context.pairedB = true;
  }
}

void HandleJobRecord(ImportContext& context) {
  constexpr std::size_t kJobStart = 4;
  const std::string_view rest = context.line.size() > kJobStart ? context.line.substr(kJobStart) : std::string_view{};
  context.jobName.assign(TrimSpaces(rest));
  context.jobName += " - ";
}

void HandleRunStart(ImportContext& context, ILevelDataSink& sink) {
  const std::string_view name = SliceField(context.line, kNameStart, kNameWidth);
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

}  // namespace Reader
