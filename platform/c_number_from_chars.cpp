#include "platform/c_number_from_chars.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace Platform {
namespace {

bool IsCBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(const char* text, const char* lowerWord) {
  for (; *lowerWord != '\0'; ++text, ++lowerWord) {
    if (ToLower(*text) != *lowerWord) return false;
  }
  return true;
}

// The value of `c` as a digit, or -1 when it is not a digit of `base`.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// A quiet NaN. After "NAN", a tag "(n)" made of letters, digits and '_'
// whose whole text reads as an unsigned integer in C notation (decimal,
// 0 octal or 0x hexadecimal) puts the low 51 bits of n into the mantissa,
// as glibc does; any other tag leaves the plain NaN.
double NanWithTag(const char* afterNan) {
  constexpr std::uint64_t kQuietNan = 0x7FF8000000000000u;
  constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << 51) - 1;
  std::uint64_t bits = kQuietNan;
  if (*afterNan == '(') {
    const char* tag = afterNan + 1;
    const char* end = tag;
    while (DigitValue(*end, 36) >= 0 || *end == '_') ++end;
    if (*end == ')') {
      const char* p = tag;
      int base = 10;
      if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2], 16) >= 0) {
        base = 16;
        p += 2;
      } else if (p[0] == '0') {
        base = 8;
      }
      std::uint64_t n = 0;
      for (int digit; (digit = DigitValue(*p, base)) >= 0; ++p) {
        const auto d = static_cast<std::uint64_t>(digit);
        const auto b = static_cast<std::uint64_t>(base);
        n = n > (UINT64_MAX - d) / b ? UINT64_MAX : n * b + d;
      }
      if (p == end) bits |= n & kPayloadMask;
    }
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// For a number that from_chars found out of range: whether it is too large
// (rather than too small), told by the power of the base at which its first
// non-zero digit stands, exponent included. Hexadecimal digits count as four
// binary places.
bool IsTooLarge(const char* digits, bool hex) {
  const int base = hex ? 16 : 10;
  constexpr std::int64_t kLimit = std::int64_t{1} << 40;
  std::int64_t lead = 0;
  bool found = false;
  bool inFraction = false;
  std::int64_t fractionDigits = 0;
  const char* p = digits;
  for (;; ++p) {
    if (*p == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    const int digit = DigitValue(*p, base);
    if (digit < 0) break;
    if (inFraction && fractionDigits < kLimit) ++fractionDigits;
    if (!found && digit != 0) {
      found = true;
      lead = inFraction ? -fractionDigits : 0;
    } else if (found && !inFraction && lead < kLimit) {
      ++lead;
    }
  }
  if (hex) lead *= 4;

  std::int64_t exponent = 0;
  if (ToLower(*p) == (hex ? 'p' : 'e')) {
    ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (exponent < kLimit) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead + exponent >= 0;
}

// The unsigned number at `text`; false when there is none.
bool ReadMagnitude(const char* text, double& value) {
  if (StartsWithIgnoringCase(text, "nan")) {
    value = NanWithTag(text + 3);
    return true;
  }
  if (StartsWithIgnoringCase(text, "inf")) {
    value = std::numeric_limits<double>::infinity();
    return true;
  }

  const bool hex = text[0] == '0' && ToLower(text[1]) == 'x';
  const char* digits = hex ? text + 2 : text;
  const int base = hex ? 16 : 10;
  // from_chars would take a sign of its own; strtod takes only the one sign
  // before the number (and before 0x).
  const bool startsNumber = DigitValue(digits[0], base) >= 0 || (digits[0] == '.' && DigitValue(digits[1], base) >= 0);
  if (!startsNumber) {
    // "0x" with no hexadecimal digit after it is the number 0.
    value = 0.0;
    return hex;
  }
  const std::chars_format format = hex ? std::chars_format::hex : std::chars_format::general;
  const auto result = std::from_chars(digits, digits + std::strlen(digits), value, format);
  if (result.ec == std::errc::result_out_of_range) {
    value = IsTooLarge(digits, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return true;
}

}  // namespace

double StrtodFromChars(const char* text) {
  const char* p = text;
  while (IsCBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  double magnitude = 0.0;
  if (!ReadMagnitude(p, magnitude)) return 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace Platform
