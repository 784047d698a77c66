#include "reader/record_handlers.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "reader/decimal_pair.h"
#include "reader/field_helpers.h"

namespace Reader {
namespace {

using namespace std::string_view_literals;

// A point name field (four characters) as a NUL-terminated text for the sink.
class PointName {
 public:
  explicit PointName(std::string_view field) {
    if (field.size() == kFieldWidth) {
      std::memcpy(text_, field.data(), kFieldWidth);  // the usual case, in one move
    } else {
      std::memcpy(text_, field.data(), field.size());
    }
    text_[field.size()] = '\0';
  }
  const char* c_str() const { return text_; }

 private:
  static constexpr std::size_t kFieldWidth = 4;
  char text_[kFieldWidth + 1];
};

constexpr std::size_t kNameStart = 4, kNameWidth = 4;
// A sight record's last field ends here; the rest of a longer line is not read.
constexpr std::size_t kSightRecordLength = 44;

bool NamesPairedOrder(std::string_view text) {
  for (std::string_view order : {"BFFB"sv, "FBBF"sv, "BFBF"sv, "BBFF"sv, "FFBB"sv}) {
    if (text.find(order) != std::string_view::npos) return true;
  }
  return false;
}

void CheckBackSight(const ImportContext& context, ILevelDataSink& sink) {
  if (sink.QuerySightKind(-1) == SightKindBack) sink.MarkBackSightLine(context.lineNumber);
}

void CheckForeSight(const ImportContext& context, ILevelDataSink& sink) {
  if (sink.QuerySightKind(-1) == SightKindFore) sink.MarkForeSightLine(context.lineNumber);
}

// What a sight's label says; a 1 or 2 after it numbers the reading of a pair.
enum class SightLabel { kOther, kBack, kNumberedBack, kFore, kNumberedFore, kIntermediate, kFixed };

SightLabel ReadSightLabel(std::string_view label) {
  std::string_view stem = label;
  const bool numbered = !stem.empty() && (stem.back() == '1' || stem.back() == '2');
  if (numbered) stem.remove_suffix(1);
  if (stem == "BS"sv) return numbered ? SightLabel::kNumberedBack : SightLabel::kBack;
  if (stem == "FS"sv) return numbered ? SightLabel::kNumberedFore : SightLabel::kFore;
  if (stem == "IS"sv) return SightLabel::kIntermediate;
  if (stem == "FIX"sv) return SightLabel::kFixed;
  return SightLabel::kOther;
}

// Eight characters as the little-endian word that EightBytes::Load reads.
constexpr std::uint64_t Word(const char (&text)[9]) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(text[i]);
  return word;
}

// The label field of a sight record, untrimmed. The usual layout, a label at
// the start of its field and spaces after it, is looked up whole.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline SightLabel
ReadSightLabelField(std::string_view field) {
  using EightBytes::Load;
  if (field.size() == 16 && Load(field.data() + 8) == EightBytes::Repeat(' ')) {
    switch (Load(field.data())) {
      case Word("BS      "):
        return SightLabel::kBack;
      case Word("BS1     "):
      case Word("BS2     "):
        return SightLabel::kNumberedBack;
      case Word("FS      "):
        return SightLabel::kFore;
      case Word("FS1     "):
      case Word("FS2     "):
        return SightLabel::kNumberedFore;
      case Word("IS      "):
      case Word("IS1     "):
      case Word("IS2     "):
        return SightLabel::kIntermediate;
      case Word("FIX     "):
      case Word("FIX1    "):
      case Word("FIX2    "):
        return SightLabel::kFixed;
      default:
        break;
    }
  }
  return ReadSightLabel(TrimSpaces(field));
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
ClassifySight(std::string_view labelField, const ImportContext& context, ILevelDataSink& sink) {
  switch (ReadSightLabelField(labelField)) {
    case SightLabel::kBack:
      sink.SetSightKind(SightKindBack);
      CheckBackSight(context, sink);
      break;
    case SightLabel::kNumberedBack:
      sink.SetSightKind(SightKindBack);
      if (!context.pairedA) CheckBackSight(context, sink);
      break;
    case SightLabel::kFore:
      sink.SetSightKind(SightKindFore);
      CheckForeSight(context, sink);
      break;
    case SightLabel::kNumberedFore:
      sink.SetSightKind(SightKindFore);
      if (!context.pairedA) CheckForeSight(context, sink);
      break;
    case SightLabel::kIntermediate:
      sink.SetSightKind(SightKindIntermediate);
      break;
    case SightLabel::kFixed:
      sink.SetSightKind(SightKindFixed);
      break;
    case SightLabel::kOther:
      break;
  }
}

// One sight record's calls. Inlined into both cases of HandleSightRecord.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
SendSight(std::string_view line, const ImportContext& context, ILevelDataSink& sink) {
  sink.BeginPoint();
  sink.SetPointName(PointName(SliceField(line, kNameStart, kNameWidth)).c_str());
  sink.SetBlockNumber(context.blockNumber);
  const std::string_view fieldA = SliceField(line, 8, 10), fieldB = SliceField(line, 18, 10);
  double valueA, valueB;
  if (!TryParseDecimalPair(fieldA, fieldB, valueA, valueB)) {
    valueA = ParseDecimal(fieldA);
    valueB = ParseDecimal(fieldB);
  }
  sink.SetSightValueA(valueA);
  sink.SetSightValueB(valueB);
  ClassifySight(SliceField(line, 28, 16), context, sink);
  sink.CommitPoint();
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

void HandleSightRecord(ImportContext& context, ILevelDataSink& sink) {
  const std::string_view line = context.line;
  if (line.size() >= kSightRecordLength) {
    // A view of exactly the record's length: the same fields, at places and
    // sizes the compiler knows.
    SendSight(std::string_view(line.data(), kSightRecordLength), context, sink);
  } else {
    SendSight(line, context, sink);
  }
}

}  // namespace Reader
