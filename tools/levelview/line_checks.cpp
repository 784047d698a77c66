#include "tools/levelview/line_checks.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "tools/levelview/number_text.h"

// levelview is built with GCC or Clang, which define __SSE2__ where SSE2
// may be used (always on x86-64).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Levelview {
namespace {

// Fields are mostly padding, so spaces are skipped eight at a time.
constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;

std::uint64_t EightBytesAt(const char* at) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

std::size_t LeadingSpaces(std::string_view text) {
  std::size_t at = 0;
  while (at + 8 <= text.size() && EightBytesAt(text.data() + at) == kEightSpaces) at += 8;
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// Whether the text is spaces only; up to 16 bytes take two word compares.
bool AllSpaces(std::string_view text) {
  if (text.size() >= 8 && text.size() <= 16) {
    return EightBytesAt(text.data()) == kEightSpaces && EightBytesAt(text.data() + text.size() - 8) == kEightSpaces;
  }
  return LeadingSpaces(text) == text.size();
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = LeadingSpaces(text);
  std::size_t end = text.size();
  while (end > first && text[end - 1] == ' ') --end;
  return text.substr(first, end - first);
}

bool IsBlank(std::string_view text) { return AllSpaces(text); }

inline std::string_view Field(std::string_view line, std::size_t offset, std::size_t count) {
  if (line.size() < count || line.size() < offset + 1) return {};
  return line.substr(offset, count);
}

// A plain decimal number read by a small automaton, one table step per
// byte and no branch on the byte: spaces, sign, digits, one decimal mark,
// digits, exponent, spaces.
enum ByteClass : std::uint8_t { kSpace, kDigit, kSign, kMark, kExponent, kOther, kClasses };
enum State : std::uint8_t {
  kLeading,         // spaces before the number
  kSigned,          // a sign, no digit yet
  kWhole,           // digits before a decimal mark
  kMarkAfterDigit,  // a mark after digits
  kMarkFirst,       // a mark before any digit
  kFraction,        // digits after the mark
  kExponentMark,    // e or E after digits
  kExponentSign,    // its sign
  kExponentDigits,  // its digits
  kTrailing,        // spaces after a whole number
  kRefused,
  kStates
};

struct ByteClasses {
  std::uint8_t of[256];
  constexpr ByteClasses() : of() {
    for (int b = 0; b < 256; ++b) of[b] = kOther;
    of[static_cast<unsigned char>(' ')] = kSpace;
    for (int b = '0'; b <= '9'; ++b) of[b] = kDigit;
    of[static_cast<unsigned char>('+')] = kSign;
    of[static_cast<unsigned char>('-')] = kSign;
    of[static_cast<unsigned char>('.')] = kMark;
    of[static_cast<unsigned char>(',')] = kMark;
    of[static_cast<unsigned char>('e')] = kExponent;
    of[static_cast<unsigned char>('E')] = kExponent;
  }
};
constexpr ByteClasses kByteClasses;

// kNext[state][class]; columns: space, digit, sign, mark, exponent, other.
constexpr std::uint8_t kNext[kStates][kClasses] = {
    {kLeading, kWhole, kSigned, kMarkFirst, kRefused, kRefused},               // kLeading
    {kRefused, kWhole, kRefused, kMarkFirst, kRefused, kRefused},              // kSigned
    {kTrailing, kWhole, kRefused, kMarkAfterDigit, kExponentMark, kRefused},   // kWhole
    {kTrailing, kFraction, kRefused, kRefused, kExponentMark, kRefused},       // kMarkAfterDigit
    {kRefused, kFraction, kRefused, kRefused, kRefused, kRefused},             // kMarkFirst
    {kTrailing, kFraction, kRefused, kRefused, kExponentMark, kRefused},       // kFraction
    {kRefused, kExponentDigits, kExponentSign, kRefused, kRefused, kRefused},  // kExponentMark
    {kRefused, kExponentDigits, kRefused, kRefused, kRefused, kRefused},       // kExponentSign
    {kTrailing, kExponentDigits, kRefused, kRefused, kRefused, kRefused},      // kExponentDigits
    {kTrailing, kRefused, kRefused, kRefused, kRefused, kRefused},             // kTrailing
    {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},              // kRefused
};

// The two tables as one: the next state for each state and byte.
struct Steps {
  std::uint8_t next[kStates][256];
  constexpr Steps() : next() {
    for (int state = 0; state < kStates; ++state) {
      for (int byte = 0; byte < 256; ++byte) next[state][byte] = kNext[state][kByteClasses.of[byte]];
    }
  }
};
constexpr Steps kSteps;

inline bool PlainDecimal(std::string_view field) {
  std::uint8_t state = kLeading;
  for (const char c : field) state = kSteps.next[state][static_cast<unsigned char>(c)];
  return state == kWhole || state == kMarkAfterDigit || state == kFraction || state == kExponentDigits ||
         state == kTrailing;
}

#if defined(__SSE2__)
// What the bytes of one 16-byte vector are, as masks: bit i stands for
// byte i.
struct ByteKinds {
  unsigned nonSpaces;
  unsigned digits;
  unsigned marks;  // decimal marks: points and commas
  unsigned minuses;
};

inline ByteKinds KindsOf16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto bitsOf = [](__m128i found) { return static_cast<unsigned>(_mm_movemask_epi8(found)); };
  const auto equal = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  // Adding 128 - '0' moves the digits '0' to '9' to the ten lowest signed
  // byte values (-128 to -119) and every other byte above them, so that
  // one signed compare finds the digits.
  const __m128i digitsAtBottom = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - '0')));
  ByteKinds kinds{};
  kinds.nonSpaces = ~bitsOf(equal(' ')) & 0xFFFFu;
  kinds.digits = bitsOf(_mm_cmplt_epi8(digitsAtBottom, _mm_set1_epi8(-128 + 10)));
  kinds.marks = bitsOf(_mm_or_si128(equal('.'), equal(',')));
  kinds.minuses = bitsOf(equal('-'));
  return kinds;
}

// The shape nearly every value field has: spaces, then one run of bytes
// that is an optional minus sign followed by digits with at most one
// decimal mark and at least one digit, then spaces. The automaton accepts
// every field of this shape; it alone decides the others (plus signs,
// exponents, refusals). `field` has a bit set for each byte of the field
// among the bytes `kinds` describes.
inline bool HasCommonDecimalShape(const ByteKinds& kinds, unsigned field) {
  const unsigned nonSpaces = kinds.nonSpaces & field;
  const unsigned digits = kinds.digits & field;
  const unsigned marks = kinds.marks & field;
  if (digits == 0) return false;
  // The non-spaces are one run when adding their lowest bit clears them all.
  const unsigned first = nonSpaces & (~nonSpaces + 1);
  if (((nonSpaces + first) & nonSpaces) != 0) return false;
  // After a minus sign in the run's first place, only digits and marks.
  const unsigned rest = nonSpaces & ~(kinds.minuses & first);
  if ((rest & ~(digits | marks)) != 0) return false;
  // At most one mark: taking away its lowest bit leaves none.
  return (marks & (marks - 1)) == 0;
}
#endif

#if defined(__SSE2__)
// The 16 bytes at `at` without the spaces around them.
std::string_view TrimBlanks16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Bit i stands for byte i.
  const unsigned nonSpaces =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) & 0xFFFF;
  if (nonSpaces == 0) return {};
  const int first = __builtin_ctz(nonSpaces);
  const int last = 31 - __builtin_clz(nonSpaces);
  return std::string_view(at + first, static_cast<std::size_t>(last - first + 1));
}
#endif

// Whether the value field (`offset`, `count`) of `line` is a plain decimal.
inline bool PlainDecimalAt(std::string_view line, std::size_t offset, std::size_t count) {
#if defined(__SSE2__)
  if (count <= 16 && line.size() >= offset + 16 &&
      HasCommonDecimalShape(KindsOf16(line.data() + offset), (1u << count) - 1)) {
    return true;
  }
#endif
  return PlainDecimal(Field(line, offset, count));
}

// Record layouts, columns counted from 0 as the plug-in cuts them.
struct FieldPlace {
  std::size_t offset;
  std::size_t count;
  const char* name;
};
constexpr FieldPlace kSightValueA{8, 10, "reading"};
constexpr FieldPlace kSightValueB{18, 10, "distance"};
constexpr FieldPlace kSightLabel{28, 16, "label"};
constexpr FieldPlace kRunStartValue{24, 10, "start height"};

#if defined(__SSE2__)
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
  // As in KindsOf16: the digits moved to the lowest signed byte values.
  const __m128i digitsAtBottom = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - '0')));
  const __m128i digits = _mm_cmplt_epi8(digitsAtBottom, _mm_set1_epi8(-128 + 10));
  ValueBytes found{};
  found.spaces = equal(' ');
  found.marks = _mm_or_si128(equal('.'), equal(','));
  found.allowed = _mm_or_si128(_mm_or_si128(found.spaces, found.marks), digits);
  return found;
}

// Whether both value fields of a sight record have the shape nearly every
// one has: spaces, then one run of digits with at most one decimal mark and
// at least one digit, then spaces. The automaton accepts every field of
// this shape; it alone decides the others (signs, exponents, refusals).
// The fields lie side by side, 20 bytes from column 9: a vector from their
// first byte and one that ends with their last hold nothing else, and give
// masks in which bit i stands for byte i of the two fields, field A in bits
// 0 to 9, field B in bits 10 to 19.
inline bool SightValuesHaveCommonShape(const char* line) {
  constexpr std::size_t kLow = kSightValueA.offset;
  constexpr std::size_t kHigh = kSightValueB.offset + kSightValueB.count - 16;
  static_assert(kSightValueB.offset == kSightValueA.offset + kSightValueA.count, "the fields lie side by side");
  static_assert(kLow <= kHigh && kHigh <= kLow + 16, "the two vectors cover the fields without a gap");
  constexpr unsigned kFieldA = (1u << kSightValueA.count) - 1;
  constexpr unsigned kFieldB = ((1u << kSightValueB.count) - 1) << kSightValueA.count;
  constexpr unsigned kFirstOfB = 1u << kSightValueA.count;
  const ValueBytes low = ValueBytesOf(line + kLow);
  const ValueBytes high = ValueBytesOf(line + kHigh);
  const auto bitsOf = [](__m128i found) { return static_cast<unsigned>(_mm_movemask_epi8(found)); };
  // Every byte is a space, a digit or a mark.
  if (bitsOf(_mm_and_si128(low.allowed, high.allowed)) != 0xFFFFu) return false;
  // Where the two vectors overlap, they say the same of each byte.
  const auto joined = [&bitsOf](__m128i inLow, __m128i inHigh) {
    return bitsOf(inLow) | bitsOf(inHigh) << (kHigh - kLow);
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
#endif

std::string Columns(const FieldPlace& place) {
  return "(columns " + std::to_string(place.offset + 1) + " to " + std::to_string(place.offset + place.count) + ")";
}

// The messages are rare: their functions are kept out of the checks' way,
// so that the checks take no room for them on the stack.

// The message about a value field that is not a plain decimal number.
[[gnu::cold, gnu::noinline]] void AddValueMessage(std::string_view field, const FieldPlace& place,
                                                  const std::optional<double>& read,
                                                  std::vector<std::string>& messages) {
  const std::string readAs = read ? NumberText(*read) : std::string("nothing");
  if (IsBlank(field)) {
    messages.push_back(std::string(place.name) + " " + Columns(place) + " is empty; read as " + readAs);
  } else {
    messages.push_back(std::string(place.name) + " " + QuotedField(field) + " " + Columns(place) +
                       " is not a plain decimal number; read as " + readAs);
  }
}

inline void CheckValue(std::string_view line, const FieldPlace& place, const std::optional<double>& read,
                       std::vector<std::string>& messages) {
  if (!PlainDecimalAt(line, place.offset, place.count)) {
    AddValueMessage(Field(line, place.offset, place.count), place, read, messages);
  }
}

// Whether a label without spaces around it is BS, FS, IS or FIX, then
// nothing, 1 or 2.
bool IsKnownLabelText(std::string_view text) {
  if (!text.empty() && (text.back() == '1' || text.back() == '2')) text.remove_suffix(1);
  return text == "BS" || text == "FS" || text == "IS" || text == "FIX";
}

#if defined(__SSE2__)
// The twelve known labels as they fill the label field when they begin
// it: the label, then spaces.
constexpr std::string_view kKnownLabels[] = {"BS",  "BS1", "BS2", "FS",  "FS1",  "FS2",
                                             "IS",  "IS1", "IS2", "FIX", "FIX1", "FIX2"};

// The first four bytes of a label field as one number, the first byte
// lowest, as x86 loads them.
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
    alignas(16) char field[16];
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
constexpr KnownLabelFields kKnownLabelFields;
static_assert(kKnownLabelFields.oneLabelPerSlot, "each known label has a slot of its own");
#endif

// The message about a label that gives the sight no kind.
[[gnu::cold, gnu::noinline]] void AddLabelMessage(std::string_view label, std::vector<std::string>& messages) {
  if (label.empty()) {
    messages.push_back("no label " + Columns(kSightLabel) + ": the sight has no kind");
  } else {
    messages.push_back("label " + QuotedField(label) + " " + Columns(kSightLabel) +
                       " is none of BS, FS, IS, FIX (each also with 1 or 2): the sight has no kind");
  }
}

}  // namespace

std::string_view FieldOf(std::string_view line, std::size_t offset, std::size_t count) {
  return Field(line, offset, count);
}

bool IsPlainDecimal(std::string_view field) { return PlainDecimal(field); }

bool IsPlainDecimalAt(std::string_view line, std::size_t offset, std::size_t count) {
  return PlainDecimalAt(line, offset, count);
}

bool IsKnownLabel(std::string_view label) { return IsKnownLabelText(TrimBlanks(label)); }

std::string_view SightLabel(std::string_view line) {
#if defined(__SSE2__)
  static_assert(kSightLabel.count == 16, "the label is trimmed as one vector of 16 bytes");
  if (line.size() >= kSightLabel.offset + kSightLabel.count) return TrimBlanks16(line.data() + kSightLabel.offset);
#endif
  return TrimBlanks(Field(line, kSightLabel.offset, kSightLabel.count));
}

bool IsQuietSightLine(std::string_view line, RecordText& label) {
#if defined(__SSE2__)
  // The quick way reads the line in vectors of 16 bytes up to the label's
  // end; a shorter line is left to the checks themselves.
  static_assert(kSightValueB.offset + 16 <= kSightLabel.offset + kSightLabel.count,
                "field B's vector ends within the line");
  static_assert(kSightLabel.count == 16, "the label field is one vector");
  if (line.size() < kSightLabel.offset + kSightLabel.count || !SightValuesHaveCommonShape(line.data())) return false;
  // A known label that begins its field, spaces after it: the field is
  // the one in the slot its first four bytes fall into.
  const __m128i field = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + kSightLabel.offset));
  const auto start = static_cast<std::uint32_t>(_mm_cvtsi128_si32(field));
  const KnownLabelFields::Slot& known = kKnownLabelFields.slot[LabelSlot(start)];
  const __m128i same = _mm_cmpeq_epi8(field, _mm_load_si128(reinterpret_cast<const __m128i*>(known.field)));
  if (_mm_movemask_epi8(same) != 0xFFFF) return false;
  // Its first four bytes hold the label (a known one has at most four).
  static_assert(sizeof start <= RecordText::kInline, "a record's room takes the field's start");
  std::memcpy(label.InlineRoom(), &start, sizeof start);
  label.SetInlineSize(known.size);
  return true;
#else
  static_cast<void>(line);
  static_cast<void>(label);
  return false;
#endif
}

std::string QuotedField(std::string_view field) {
  static const char kHex[] = "0123456789abcdef";
  const std::string_view text = TrimBlanks(field);
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < 20; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      quoted += static_cast<char>(byte);
    } else {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    }
  }
  if (text.size() > 20) quoted += "...";
  quoted += '"';
  return quoted;
}

void CheckSightValues(std::string_view line, const PointRecord& point, std::vector<std::string>& messages) {
  CheckValue(line, kSightValueA, point.valueA, messages);
  CheckValue(line, kSightValueB, point.valueB, messages);
}

void CheckSightLabel(std::string_view label, std::vector<std::string>& messages) {
  if (!IsKnownLabelText(label)) AddLabelMessage(label, messages);
}

void CheckRunStartLine(std::string_view line, const PointRecord& point, std::vector<std::string>& messages) {
  const std::string_view field = FieldOf(line, kRunStartValue.offset, kRunStartValue.count);
  if (IsBlank(field)) return;
  CheckValue(line, kRunStartValue, point.value, messages);
}

}  // namespace Levelview
