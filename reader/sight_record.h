// The sight record (code 63): one sight, with its values and kind. Inline,
// as it is most of the lines of a file.
#ifndef TOLVAREN_READER_SIGHT_RECORD_H
#define TOLVAREN_READER_SIGHT_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugin/tolvaren.h"
#include "reader/decimal_pair.h"
#include "reader/eight_bytes.h"
#include "reader/field_helpers.h"
#include "reader/import_context.h"
#include "reader/point_name.h"

namespace Reader {
namespace SightRecordDetail {

using namespace std::string_view_literals;

constexpr std::size_t kNameStart = 4, kNameWidth = 4;
// A sight record's last field ends here; the rest of a longer line is not read.
constexpr std::size_t kSightRecordLength = 44;

inline void CheckBackSight(const ImportContext& context, ILevelDataSink& sink) {
  if (sink.QuerySightKind(-1) == SightKindBack) sink.MarkBackSightLine(context.lineNumber);
}

inline void CheckForeSight(const ImportContext& context, ILevelDataSink& sink) {
  if (sink.QuerySightKind(-1) == SightKindFore) sink.MarkForeSightLine(context.lineNumber);
}

// What a sight's label says; a 1 or 2 after it numbers the reading of a pair.
enum class SightLabel { kOther, kBack, kNumberedBack, kFore, kNumberedFore, kIntermediate, kFixed };

inline SightLabel ReadSightLabel(std::string_view label) {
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
TOLVAREN_ALWAYS_INLINE SightLabel ReadSightLabelField(std::string_view field) {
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

TOLVAREN_ALWAYS_INLINE void ClassifySight(std::string_view labelField, const ImportContext& context,
                                          ILevelDataSink& sink) {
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
TOLVAREN_ALWAYS_INLINE void SendSight(std::string_view line, const ImportContext& context, ILevelDataSink& sink) {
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

}  // namespace SightRecordDetail

// Code 63: one sight, with its values and kind.
TOLVAREN_ALWAYS_INLINE void HandleSightRecord(ImportContext& context, ILevelDataSink& sink) {
  using namespace SightRecordDetail;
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

#endif
