#include "tools/levelview/import/line_checks.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "tools/levelview/output/number_text.h"

namespace Levelview {
namespace {

std::size_t LeadingSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? text.size() : first;
}

bool AllSpaces(std::string_view text) { return LeadingSpaces(text) == text.size(); }

// Spaces cut from both ends; a label's field is mostly the spaces after it.
std::string_view TrimBlanks(std::string_view text) {
  const char* first = text.data();
  const char* end = first + text.size();
  while (first < end && *first == ' ') ++first;
  while (end > first && end[-1] == ' ') --end;
  return {first, static_cast<std::size_t>(end - first)};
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

// Whether the value field (`offset`, `count`) of `line` is a plain decimal.
inline bool PlainDecimalAt(std::string_view line, std::size_t offset, std::size_t count) {
  return PlainDecimal(Field(line, offset, count));
}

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

// Whether the field at `place` is a plain decimal number; the message
// when it is not.
inline bool CheckValue(std::string_view line, const FieldPlace& place, const std::optional<double>& read,
                       std::vector<std::string>& messages) {
  const std::string_view field = Field(line, place.offset, place.count);
  if (PlainDecimal(field)) return true;
  AddValueMessage(field, place, read, messages);
  return false;
}

// Whether a label without spaces around it is BS, FS, IS or FIX, then
// nothing, 1 or 2.
bool IsKnownLabelText(std::string_view text) {
  if (!text.empty() && (text.back() == '1' || text.back() == '2')) text.remove_suffix(1);
  return text == "BS" || text == "FS" || text == "IS" || text == "FIX";
}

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
  return TrimBlanks(Field(line, kSightLabel.offset, kSightLabel.count));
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

UnreadableValues CheckSightValues(std::string_view line, const PointRecord& point, std::vector<std::string>& messages) {
  UnreadableValues unreadable;
  unreadable.valueA = !CheckValue(line, kSightValueA, point.valueA, messages);
  unreadable.valueB = !CheckValue(line, kSightValueB, point.valueB, messages);
  return unreadable;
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
