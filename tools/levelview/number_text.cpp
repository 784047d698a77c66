#include "tools/levelview/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Levelview {
namespace {

// Values with up to eight decimals take the short road; those with up to
// four, the most common in level files, take it with shorter numbers.
constexpr double kShortScale = 1e4;
constexpr int kShortPlaces = 4;
constexpr double kScale = 1e8;
constexpr int kPlaces = 8;
constexpr double kShortRoadLimit = 1e7;  // keeps the scaled value below 1e15

// The short road for the values of level files, which are decimals with a
// few places: if value * 10^k (k is 4 or 8) rounds to an integer r whose division
// by 10^k gives the value back exactly, the decimal r / 10^k reads back as the value
// (division is correctly rounded, as reading a decimal is). With at most 15
// significant digits no other decimal of as many digits or fewer reads back
// as the same double, so r's digits without trailing zeros are the shortest
// ones, and only the choice between fixed and exponent form remains: the
// shorter one, fixed on a tie, as to_chars chooses. Returns null when the
// value does not qualify.
char* WriteShortDecimal(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < kShortRoadLimit) || magnitude == 0) return nullptr;
  // Rounding half up is enough: the check decides.
  auto scaled = static_cast<std::uint64_t>(magnitude * kShortScale + 0.5);
  int exponent = -kShortPlaces;  // value = digits * 10^exponent
  if (static_cast<double>(scaled) / kShortScale != magnitude) {
    scaled = static_cast<std::uint64_t>(magnitude * kScale + 0.5);
    if (static_cast<double>(scaled) / kScale != magnitude) return nullptr;
    exponent = -kPlaces;
  }
  if (scaled == 0) return nullptr;
  char text[24] = {};
  int count = static_cast<int>(std::to_chars(text, text + sizeof text, scaled).ptr - text);
  while (text[count - 1] == '0') {
    --count;
    ++exponent;
  }
  // Lengths without the sign.
  int fixedLength = 0;
  if (exponent >= 0) {
    fixedLength = count + exponent;
  } else if (count + exponent > 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = 2 - exponent;
  }
  const int scientificExponent = count - 1 + exponent;
  const int exponentDigits = std::abs(scientificExponent) >= 100 ? 3 : 2;
  const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;

  if (value < 0) *out++ = '-';
  if (fixedLength <= scientificLength) {
    if (exponent >= 0) {
      std::memcpy(out, text, static_cast<std::size_t>(count));
      out += count;
      std::memset(out, '0', static_cast<std::size_t>(exponent));
      return out + exponent;
    }
    const int whole = count + exponent;
    if (whole > 0) {
      std::memcpy(out, text, static_cast<std::size_t>(whole));
      out += whole;
      *out++ = '.';
      std::memcpy(out, text + whole, static_cast<std::size_t>(count - whole));
      return out + (count - whole);
    }
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(-whole));
    out += -whole;
    std::memcpy(out, text, static_cast<std::size_t>(count));
    return out + count;
  }
  *out++ = text[0];
  if (count > 1) {
    *out++ = '.';
    std::memcpy(out, text + 1, static_cast<std::size_t>(count - 1));
    out += count - 1;
  }
  *out++ = 'e';
  *out++ = scientificExponent < 0 ? '-' : '+';
  const int shown = std::abs(scientificExponent);
  if (shown < 10) *out++ = '0';
  return std::to_chars(out, out + 4, shown).ptr;
}

}  // namespace

char* WriteNumberText(char* out, double value) {
  if (std::isnan(value)) return static_cast<char*>(std::memcpy(out, "NaN", 3)) + 3;
  if (std::isinf(value)) {
    if (value < 0) return static_cast<char*>(std::memcpy(out, "-Infinity", 9)) + 9;
    return static_cast<char*>(std::memcpy(out, "Infinity", 8)) + 8;
  }
  if (char* end = WriteShortDecimal(out, value)) return end;
  // to_chars without a format or precision gives the shortest round-trip
  // form and takes no locale.
  return std::to_chars(out, out + kNumberTextMax, value).ptr;
}

std::string NumberText(double value) {
  char text[kNumberTextMax];
  return std::string(text, WriteNumberText(text, value));
}

}  // namespace Levelview
