#include "reader/field_helpers.h"

#include <cstring>
#include <string>

#include "platform/c_number.h"
#include "reader/plain_decimal.h"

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

// The C library's conversion of a copy of the text with its commas turned
// into points. Kept out of line, so that the common case in ParseDecimal
// needs no stack frame.
#if defined(_MSC_VER)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
    double ParseDecimalInGeneral(std::string_view text) {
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

}  // namespace

double ParseDecimal(std::string_view text) {
  double value;
  if (TryParsePlainDecimal(text, value)) return value;
  return ParseDecimalInGeneral(text);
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
