// Checks of one raw line against what the plug-in made of it. The plug-in
// reads values as the C library does, so "1.5m" gives 1.5 and "abc" gives
// 0 without a word; these checks find such fields, so that levelview can
// tell the person looking at the file. Plain functions over the line's
// bytes; a message is added only when something is found.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_LINE_CHECKS_H
#define TOLVAREN_TOOLS_LEVELVIEW_LINE_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// levelview is built with GCC or Clang, which define __SSE2__ where SSE2
// may be used (always on x86-64).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tools/levelview/import/level_data.h"

namespace Levelview {

// Where the fields of the records checked here stand: `count` bytes from
// `offset` (columns counted from 0) as the plug-in cuts them, and the
// field's name in messages.
struct FieldPlace {
  std::size_t offset;
  std::size_t count;
  const char* name;
};
constexpr FieldPlace kSightValueA{8, 10, "reading"};
constexpr FieldPlace kSightValueB{18, 10, "distance"};
constexpr FieldPlace kSightLabel{28, 16, "label"};
constexpr FieldPlace kRunStartValue{24, 10, "start height"};

// A field as the plug-in cuts it: `count` bytes from `offset` (counted from
// 0), empty when the line is shorter than `count` or ends before `offset`;
// a line that ends inside the field gives the part that is there.
std::string_view FieldOf(std::string_view line, std::size_t offset, std::size_t count);

// Whether a value field holds a plain decimal number: spaces around it, one
// optional sign, digits with at most one decimal point or comma, and an
// optional exponent (e or E, optional sign, digits). Empty, "1.5m", "1 5",
// "0x10", "1.2.3", "nan" and "inf" are not.
bool IsPlainDecimal(std::string_view field);

// IsPlainDecimal(FieldOf(line, offset, count)), with a quicker way for the
// shape nearly every value field has where the line goes on 16 bytes
// from `offset`.
bool IsPlainDecimalAt(std::string_view line, std::size_t offset, std::size_t count);

// Whether a label, spaces around it removed, is one of the twelve that give
// a sight its kind (BS, FS, IS, FIX, each also with 1 or 2).
bool IsKnownLabel(std::string_view label);

// The text of a field for a message: printable ASCII kept, other bytes as
// \xNN, at most 20 bytes.
std::string QuotedField(std::string_view field);

// The label of a sight record `line` (columns 29 to 44) as the file gives
// it, spaces around it removed; empty when the line is too short.
std::string_view SightLabel(std::string_view line);

// The quick way for nearly every sight record `line`: true when
// CheckSightValues and CheckSightLabel surely add no message for it, and
// then its label (a known one, so ASCII) is written into `label` as
// SightLabel gives it. False says only that the checks must be asked, and
// leaves `label` as it was: lines that end before the label's end (column
// 44), labels that do not begin their field, and value fields of rarer
// shapes (signs, exponents, anything refused) take the checks' way.
inline bool IsQuietSightLine(std::string_view line, RecordText& label);

// Messages about the value fields of the sight record `line` from which
// `point` was made.
void CheckSightValues(std::string_view line, const PointRecord& point, std::vector<std::string>& messages);

// The message about a sight's `label` (as SightLabel gives it), if it is
// none of the known ones.
void CheckSightLabel(std::string_view label, std::vector<std::string>& messages);

// Messages about the run start `line` from which `point` was begun (its
// value field; a blank one is left to the run-start check).
void CheckRunStartLine(std::string_view line, const PointRecord& point, std::vector<std::string>& messages);

// The quick way's parts, defined here so that the sink's check of each
// line runs them without a call: they run for nearly every line of a file.
#if defined(__SSE2__)
namespace QuickLook {

// The bytes that are digits: all ones in each. Adding 128 - '0' moves the
// digits '0' to '9' to the ten lowest signed byte values (-128 to -119)
// and every other byte above them, so that one signed compare finds them.
inline __m128i Digits(__m128i bytes) {
  const __m128i digitsAtBottom = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - '0')));
  return _mm_cmplt_epi8(digitsAtBottom, _mm_set1_epi8(-128 + 10));
}

// The bytes of a vector that are spaces, that are decimal marks (points
// and commas), and that are any of spaces, digits and marks: all ones in
// each such byte.
struct ValueBytes {
  __m128i spaces;
  __m128i marks;
  __m128i allowed;
};

inline ValueBytes ValueBytesOf(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto equal = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i digits = Digits(bytes);
  ValueBytes found{};
  found.spaces = equal(' ');
  // ',' (0x2C) and '.' (0x2E) differ only in bit 1: with that bit set,
  // both read '.', and no other byte does.
  found.marks = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  found.allowed = _mm_or_si128(_mm_or_si128(found.spaces, found.marks), digits);
  return found;
}

// The value fields lie side by side, 20 bytes from column 9: a vector from
// their first byte and one that ends with their last hold nothing else.
constexpr std::size_t kValuesLow = kSightValueA.offset;
constexpr std::size_t kValuesHigh = kSightValueB.offset + kSightValueB.count - 16;
static_assert(kSightValueB.offset == kSightValueA.offset + kSightValueA.count, "the fields lie side by side");
static_assert(kValuesLow <= kValuesHigh && kValuesHigh <= kValuesLow + 16, "the vectors cover the fields");

// Whether both value fields have the shape nearly every one has: spaces,
// then one run of digits with at most one decimal mark and at least one
// digit, then spaces. IsPlainDecimal accepts every field of this shape; it
// alone decides the others (signs, exponents, refusals). `low` and `high`
// are the fields' two vectors, in which every byte is allowed (a space, a
// digit or a mark). Their masks are joined so that bit i stands for byte
// i of the two fields: field A in bits 0 to 9, field B in 10 to 19.
inline bool ValueFieldsHaveCommonShape(const ValueBytes& low, const ValueBytes& high) {
  constexpr unsigned kFieldA = (1u << kSightValueA.count) - 1;
  constexpr unsigned kFieldB = ((1u << kSightValueB.count) - 1) << kSightValueA.count;
  constexpr unsigned kFirstOfB = 1u << kSightValueA.count;
  // Where the two vectors overlap, they say the same of each byte.
  const auto joined = [](__m128i inLow, __m128i inHigh) {
    const auto lowBits = static_cast<unsigned>(_mm_movemask_epi8(inLow));
    const auto highBits = static_cast<unsigned>(_mm_movemask_epi8(inHigh));
    return lowBits | highBits << (kValuesHigh - kValuesLow);
  };
  const unsigned nonSpaces = joined(low.spaces, high.spaces) ^ (kFieldA | kFieldB);
  const unsigned marks = joined(low.marks, high.marks);
  const unsigned digits = nonSpaces & ~marks;
  // At least one digit in each field.
  if ((digits & kFieldA) == 0 || (digits & kFieldB) == 0) return false;
  // A run of non-spaces starts at a non-space after a space, or at the
  // first byte of a field. Each field has one start at least (it has a
  // digit), so one run in each means two starts in all, which taking away
  // the lowest start twice shows.
  const unsigned starts = nonSpaces & ~((nonSpaces << 1) & ~kFirstOfB);
  const unsigned laterStarts = starts & (starts - 1);
  // At most one mark in each field: taking away its lowest leaves none.
  const unsigned marksA = marks & kFieldA;
  const unsigned marksB = marks & kFieldB;
  return ((laterStarts & (laterStarts - 1)) | (marksA & (marksA - 1)) | (marksB & (marksB - 1))) == 0;
}

// The twelve labels that give a sight its kind, as IsKnownLabel knows them.
inline constexpr std::string_view kKnownLabels[] = {"BS", "BS1", "BS2", "FS",  "FS1",  "FS2",
                                                    "IS", "IS1", "IS2", "FIX", "FIX1", "FIX2"};

// The first four bytes of the label field that `label` begins, as one
// number, the first byte lowest, as x86 loads them.
constexpr std::uint32_t StartWordOf(std::string_view label) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(i < label.size() ? label[i] : ' ');
    word |= static_cast<std::uint32_t>(byte) << (8 * i);
  }
  return word;
}

// Which of 16 slots a field's first four bytes fall into: one multiply and
// shift. The factor was found by trying factors until the twelve known
// labels fell into twelve different slots (checked below).
constexpr unsigned LabelSlot(std::uint32_t startWord) {
  constexpr std::uint32_t kFactor = 0x3328AD09u;
  return static_cast<unsigned>((startWord * kFactor) >> 28);
}

// Each known label's whole field in its slot. The other slots hold the
// field of a known label that has a slot of its own, which no field
// falling there can equal.
struct KnownLabelFields {
  struct Slot {
    alignas(16) char field[16];  // aligned for one vector load
    std::size_t size;
  };
  Slot slot[16];
  bool oneLabelPerSlot = true;

  constexpr KnownLabelFields() : slot() {
    for (Slot& each : slot) Fill(each, kKnownLabels[0]);
    bool taken[16] = {};
    for (const std::string_view label : kKnownLabels) {
      const unsigned at = LabelSlot(StartWordOf(label));
      oneLabelPerSlot = oneLabelPerSlot && !taken[at];
      taken[at] = true;
      Fill(slot[at], label);
    }
  }
  static constexpr void Fill(Slot& each, std::string_view label) {
    for (std::size_t i = 0; i < 16; ++i) each.field[i] = i < label.size() ? label[i] : ' ';
    each.size = label.size();
  }
};
inline constexpr KnownLabelFields kKnownLabelFields;
static_assert(kKnownLabelFields.oneLabelPerSlot, "each known label has a slot of its own");

// IsQuietSightLine for a line that goes on to the label field's end.
inline bool QuietSightLine(const char* line, RecordText& label) {
  static_assert(kSightLabel.count == 16, "the label field is one vector");
  const ValueBytes low = ValueBytesOf(line + kValuesLow);
  const ValueBytes high = ValueBytesOf(line + kValuesHigh);
  // A known label that begins its field, spaces after it: the field is
  // the one in the slot its first four bytes fall into.
  const __m128i field = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + kSightLabel.offset));
  std::uint32_t start = 0;
  std::memcpy(&start, line + kSightLabel.offset, sizeof start);
  const KnownLabelFields::Slot& known = kKnownLabelFields.slot[LabelSlot(start)];
  const __m128i sameAsKnown = _mm_cmpeq_epi8(field, _mm_load_si128(reinterpret_cast<const __m128i*>(known.field)));
  // One test for both: every byte of the value fields is allowed, and the
  // label field is the known one.
  const __m128i asWanted = _mm_and_si128(_mm_and_si128(low.allowed, high.allowed), sameAsKnown);
  if (_mm_movemask_epi8(asWanted) != 0xFFFF) return false;
  if (!ValueFieldsHaveCommonShape(low, high)) return false;
  // The whole field (label, then spaces) goes into the record's room as one
  // 16-byte piece: a copy of the record soon reads the room back as one,
  // which stores of a few bytes each would hold up.
  static_assert(kSightLabel.count <= RecordText::kInline, "a record's room takes the label field");
  _mm_storeu_si128(reinterpret_cast<__m128i*>(label.InlineRoom()), field);
  label.SetInlineSize(known.size);
  return true;
}

}  // namespace QuickLook
#endif

inline bool IsQuietSightLine(std::string_view line, RecordText& label) {
#if defined(__SSE2__)
  // The quick way reads the line in vectors of 16 bytes up to the label
  // field's end; a shorter line is left to the checks themselves.
  static_assert(QuickLook::kValuesHigh + 16 <= kSightLabel.offset + kSightLabel.count, "the vectors end in time");
  return line.size() >= kSightLabel.offset + kSightLabel.count && QuickLook::QuietSightLine(line.data(), label);
#else
  static_cast<void>(line);
  static_cast<void>(label);
  return false;
#endif
}

}  // namespace Levelview

#endif
