#include "reader/field_helpers.h"

#include <cstring>
#include <string>

#include "platform/c_number.h"

namespace Reader {
namespace {

// The blanks that the C library's number conversions skip in the "C" locale.
bool IsCBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

double ParseNulTerminated(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == ',') text[i] = '.';
  }
  return Platform::StrtodC(text);
}

}  // namespace

std::string_view SliceField(std::string_view line, std::size_t start, std::size_t count) {
  if (line.size() < count || line.size() < start + 1) return {};
  return line.substr(start, count);
}

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

double ParseDecimal(std::string_view text) {
  char small[64];
  if (text.size() < sizeof small) {
    // An empty field may have no data pointer at all, which memcpy must not
    // be given; copy() copies nothing then.
    text.copy(small, text.size());
    small[text.size()] = '\0';
    return ParseNulTerminated(small, text.size());
  }
  std::string copy(text);
  return ParseNulTerminated(copy.data(), copy.size());
}

std::int32_t ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as the C library does (a long that saturates at its limits),
  // then keep the low 32 bits as its conversion to int does.
  constexpr std::uint64_t kLongMinMagnitude = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    if (magnitude > (kLongMinMagnitude - digit) / 10) saturated = true;
    if (!saturated) magnitude = magnitude * 10 + digit;
  }
  std::uint64_t value;
  if (negative) {
    value = saturated ? kLongMinMagnitude : ~magnitude + 1;
  } else {
    value = saturated || magnitude == kLongMinMagnitude ? kLongMinMagnitude - 1 : magnitude;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace Reader
