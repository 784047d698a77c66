#include "tools/levelview/line_checks.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "tools/levelview/number_text.h"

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

std::string Columns(const FieldPlace& place) {
  return "(columns " + std::to_string(place.offset + 1) + " to " + std::to_string(place.offset + place.count) + ")";
}

void CheckValue(std::string_view line, const FieldPlace& place, const std::optional<double>& read,
                std::vector<std::string>& messages) {
  const std::string_view field = Field(line, place.offset, place.count);
  if (PlainDecimal(field)) return;
  const std::string readAs = read ? NumberText(*read) : std::string("nothing");
  if (IsBlank(field)) {
    messages.push_back(std::string(place.name) + " " + Columns(place) + " is empty; read as " + readAs);
  } else {
    messages.push_back(std::string(place.name) + " " + QuotedField(field) + " " + Columns(place) +
                       " is not a plain decimal number; read as " + readAs);
  }
}

}  // namespace

std::string_view FieldOf(std::string_view line, std::size_t offset, std::size_t count) {
  return Field(line, offset, count);
}

bool IsPlainDecimal(std::string_view field) { return PlainDecimal(field); }

bool IsKnownLabel(std::string_view label) {
  // BS, FS, IS or FIX, then nothing, 1 or 2, with spaces around.
  std::string_view text = label.substr(LeadingSpaces(label));
  if (text.size() >= 3 && text[0] == 'F' && text[1] == 'I' && text[2] == 'X') {
    text.remove_prefix(3);
  } else if (text.size() >= 2 && (text[0] == 'B' || text[0] == 'F' || text[0] == 'I') && text[1] == 'S') {
    text.remove_prefix(2);
  } else {
    return false;
  }
  if (!text.empty() && (text[0] == '1' || text[0] == '2')) text.remove_prefix(1);
  return AllSpaces(text);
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

void CheckSightLine(std::string_view line, const PointRecord& point, std::vector<std::string>& messages) {
  CheckValue(line, kSightValueA, point.valueA, messages);
  CheckValue(line, kSightValueB, point.valueB, messages);
  const std::string_view label = FieldOf(line, kSightLabel.offset, kSightLabel.count);
  if (IsKnownLabel(label)) return;
  if (IsBlank(label)) {
    messages.push_back("no label " + Columns(kSightLabel) + ": the sight has no kind");
  } else {
    messages.push_back("label " + QuotedField(label) + " " + Columns(kSightLabel) +
                       " is none of BS, FS, IS, FIX (each also with 1 or 2): the sight has no kind");
  }
}

void CheckRunStartLine(std::string_view line, const PointRecord& point, std::vector<std::string>& messages) {
  const std::string_view field = FieldOf(line, kRunStartValue.offset, kRunStartValue.count);
  if (IsBlank(field)) return;
  CheckValue(line, kRunStartValue, point.value, messages);
}

}  // namespace Levelview
