#include "tools/levelview/output/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// The texts are made by hand rather than by std::to_chars, which gives the
// same bytes, because that saves more than a tenth of levelview's time.
// Measured side by side on the 100 MB bench file, wall time of a fresh
// levelview (three threads and the HTML report's two, on 4 pinned cores),
// fastest of 9 interleaved runs:
//   - the fixed texts (WriteFixedText, WriteMetresText) with to_chars: HTML
//     459 ms against 241 ms by hand (48 % saved), table 277 against 207 ms
//     (25 %), JSON 237 against 172 ms (27 %);
//   - the shortest texts (WriteNumberText's short ways) with to_chars: JSON
//     290 ms against 172 ms (41 %), CSV 261 against 181 ms (30 %), table
//     310 against 207 ms (33 %).
// number_text_test.cpp checks every road against to_chars.
namespace Levelview {
namespace {

// Values with up to eight decimals take the short road; those with up to
// four, the most common in level files, take it with smaller numbers.
constexpr double kShortScale = 1e4;
constexpr int kShortPlaces = 4;
constexpr double kScale = 1e8;
constexpr int kPlaces = 8;
constexpr double kShortRoadLimit = 1e7;                // keeps the scaled value below 1e15
constexpr std::uint64_t kFourPlacesLimit = 100000000;  // what FourPlaces takes

// The digits of 00 to 99, two by two.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of `value` ending just before `end`; returns
// where they start.
template <typename Unsigned>
char* DigitsBefore(char* end, Unsigned value) {
  while (value >= 100) {
    const Unsigned pair = value % 100;
    value /= 100;
    *--end = kPairs[pair * 2 + 1];
    *--end = kPairs[pair * 2];
  }
  if (value >= 10) {
    *--end = kPairs[value * 2 + 1];
    *--end = kPairs[value * 2];
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

char* Copy(char* out, const char* from, int count) {
  for (int i = 0; i < count; ++i) *out++ = from[i];
  return out;
}

// Writes the four digits of `fraction` (below 10000), leading zeros
// included, two at a time.
char* FourDigits(char* out, std::uint32_t fraction) {
  std::memcpy(out, kPairs + static_cast<std::size_t>(fraction / 100) * 2, 2);
  std::memcpy(out + 2, kPairs + static_cast<std::size_t>(fraction % 100) * 2, 2);
  return out + 4;
}

// The eight digits of `value` (below 10^8), leading zeros included, as
// characters in memory order in one register: four digits to each half,
// two to each quarter, one to each byte, with multiplications that divide
// every part at once. The caller stores them as one piece; digits stored
// one by one and read back as one piece would stall the processor.
std::uint64_t EightDigits(std::uint32_t value) {
  std::uint64_t parts = (value / 10000) | (static_cast<std::uint64_t>(value % 10000) << 32);
  // x * 10486 >> 20 is x / 100 for x below 10^4, x * 103 >> 10 is x / 10
  // for x below 100; no product reaches the next part.
  const std::uint64_t hundreds = ((parts * 10486) >> 20) & 0x0000007F0000007FU;
  parts = hundreds | ((parts - hundreds * 100) << 16);
  const std::uint64_t tens = ((parts * 103) >> 10) & 0x000F000F000F000FU;
  parts = tens | ((parts - tens * 10) << 8);
  return parts | 0x3030303030303030U;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "EightDigits puts the first digit in the lowest byte");

// Writes the digits of `whole`; returns their end. At most 16 bytes are
// stored: `out` has the room, and what lands past the digits is room the
// caller writes over.
char* WholeDigits(char* out, std::uint32_t whole) {
  if (whole < 100) {
    // Kinds, small counts: one pair, or the last digit of one.
    const bool one = whole < 10;
    std::memcpy(out, kPairs + static_cast<std::size_t>(whole) * 2 + (one ? 1 : 0), 2);
    return out + (one ? 1 : 2);
  }
  if (whole < 10000) {
    // Run and block numbers: four digits, two to each half, one to each byte.
    std::uint32_t digits = (whole / 100) | ((whole % 100) << 16);
    const std::uint32_t tens = ((digits * 103) >> 10) & 0x000F000FU;
    digits = (tens | ((digits - tens * 10) << 8)) | 0x30303030U;
    const int zeros = __builtin_ctz((digits - 0x30303030U) | (1U << 24)) / 8;  // the last digit stays
    const std::uint32_t shown = digits >> (8 * zeros);
    std::memcpy(out, &shown, 4);
    return out + 4 - zeros;
  }
  constexpr std::uint32_t kEightDigits = 100000000;
  if (whole >= kEightDigits) {
    const std::uint32_t lead = whole / kEightDigits;  // 1 to 42
    out = Copy(out, kPairs + static_cast<std::size_t>(lead) * 2 + (lead < 10 ? 1 : 0), lead < 10 ? 1 : 2);
    const std::uint64_t digits = EightDigits(whole % kEightDigits);
    std::memcpy(out, &digits, 8);
    return out + 8;
  }
  const std::uint64_t digits = EightDigits(whole);
  // Leading zeros go, all but the last digit's; the lowest byte that is
  // not '0' is the first digit shown.
  const std::uint64_t values = (digits - 0x3030303030303030U) | (std::uint64_t{1} << 56);
  const int zeros = __builtin_ctzll(values) / 8;
  const std::uint64_t shown = digits >> (8 * zeros);
  std::memcpy(out, &shown, 8);
  return out + 8 - zeros;
}

// Writes the eight `digits` of a number below 10^8 (EightDigits) as that
// number / 10^4 with four decimals, its whole part without leading zeros
// ("0.0013", "866.0533"); with `trim`, the fraction, which is not zero
// then, without its trailing zeros. Stored in three pieces.
char* FourPlaces(char* out, std::uint64_t digits, bool trim) {
  const auto whole = static_cast<std::uint32_t>(digits);
  const int zeros = __builtin_ctz((whole - 0x30303030U) | (1U << 24)) / 8;  // the last digit stays
  const std::uint32_t shown = whole >> (8 * zeros);
  std::memcpy(out, &shown, 4);
  out += 4 - zeros;
  *out = '.';
  const auto fraction = static_cast<std::uint32_t>(digits >> 32);
  std::memcpy(out + 1, &fraction, 4);
  if (!trim) return out + 5;
  // The last digit is the highest byte.
  return out + 5 - __builtin_clz(fraction - 0x30303030U) / 8;
}

char* Fill(char* out, char c, int count) {
  for (int i = 0; i < count; ++i) *out++ = c;
  return out;
}

// The short road for the values of level files, which are decimals with a
// few places: if value * 10^k (k is 4 or 8) rounds to an integer r whose
// division by 10^k gives the value back exactly, the decimal r / 10^k reads
// back as the value (division is correctly rounded, as reading a decimal
// is). With at most 15 significant digits no other decimal of as many
// digits or fewer reads back as the same double, so r's digits without
// trailing zeros are the shortest ones, and only the choice between fixed
// and exponent form remains: the shorter one, fixed on a tie, as to_chars
// chooses. Returns null when the value does not qualify.
char* WriteShortDecimal(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < kShortRoadLimit) || magnitude == 0) return nullptr;
  // Rounding half up is enough: the check decides, so a value that rounds
  // the wrong way only takes the long road.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  auto scaled = static_cast<std::int64_t>(magnitude * kShortScale + 0.5);
  int exponent = -kShortPlaces;  // value = digits * 10^exponent
  if (static_cast<double>(scaled) / kShortScale != magnitude) {
    scaled = static_cast<std::int64_t>(magnitude * kScale + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    if (static_cast<double>(scaled) / kScale != magnitude) return nullptr;
    exponent = -kPlaces;
  }
  if (scaled == 0) return nullptr;
  if (exponent == -kShortPlaces) {
    // The common case: at most four places. With a fraction and either a
    // whole part or at least two digits of the fraction shown ("0.0012",
    // not "0.0005"), the fixed form is the shorter: the exponent form adds
    // "e-01" or more to the same significant digits and a point.
    const auto whole = static_cast<std::uint32_t>(scaled / 10000);
    const auto fraction = static_cast<std::uint32_t>(scaled % 10000);
    // (Below 10^4, WriteFourPlaceDecimal has written such values already.)
    if (fraction != 0 && (whole != 0 || fraction >= 10)) {
      if (value < 0) *out++ = '-';
      out = WholeDigits(out, whole);
      *out++ = '.';
      out = FourDigits(out, fraction);
      // Trailing zeros of the fraction go.
      if (fraction % 1000 == 0) return out - 3;
      if (fraction % 100 == 0) return out - 2;
      if (fraction % 10 == 0) return out - 1;
      return out;
    }
  }
  auto digits = static_cast<std::uint64_t>(scaled);
  while (digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  // The digits end 16 bytes before the end of the room, so that they can
  // be copied 16 bytes at a time.
  char text[40] = {};
  char* const digitsEnd = text + 24;
  // 32-bit arithmetic where the digits allow it: the common case, and faster.
  const char* first = digits <= UINT32_MAX ? DigitsBefore(digitsEnd, static_cast<std::uint32_t>(digits))
                                           : DigitsBefore(digitsEnd, digits);
  const auto count = static_cast<int>(digitsEnd - first);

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
  const int shownExponent = scientificExponent < 0 ? -scientificExponent : scientificExponent;
  const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + (shownExponent >= 100 ? 3 : 2);

  if (value < 0) *out++ = '-';
  if (fixedLength <= scientificLength) {
    if (exponent >= 0) return Fill(Copy(out, first, count), '0', exponent);
    const int whole = count + exponent;
    if (whole > 0) {
      // Sixteen bytes at a time: the digits are fifteen at most, the text
      // has room to read past them, and what lands past the number's end is
      // room the caller writes over.
      std::memcpy(out, first, 16);
      out[whole] = '.';
      std::memcpy(out + whole + 1, first + whole, 16);
      return out + count + 1;
    }
    *out++ = '0';
    *out++ = '.';
    return Copy(Fill(out, '0', -whole), first, count);
  }
  *out++ = first[0];
  if (count > 1) {
    *out++ = '.';
    out = Copy(out, first + 1, count - 1);
  }
  *out++ = 'e';
  *out++ = scientificExponent < 0 ? '-' : '+';
  if (shownExponent < 10) *out++ = '0';
  char exponentText[4];
  const char* exponentFirst =
      DigitsBefore(exponentText + sizeof exponentText, static_cast<std::uint64_t>(shownExponent));
  return Copy(out, exponentFirst, static_cast<int>(exponentText + sizeof exponentText - exponentFirst));
}

constexpr std::uint64_t kPowersOfFive[] = {1, 5, 25, 125, 625};

// magnitude * 10^decimals rounded to the nearest integer, a tie to the even
// one, as the fixed form of to_chars rounds: from the double's exact binary
// value, so no product is rounded on the way. `magnitude` is finite, not
// negative and below kFixedLimit; `decimals` is 0 to kFixedMostDecimals, so
// the result fits.
std::uint64_t ScaledToNearest(double magnitude, int decimals) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  if (biased == 0) return 0;  // zero or below 2^-1022: rounds to zero
  // magnitude = mantissa * 2^exponent and 10^d = 5^d * 2^d, so
  // magnitude * 10^d = mantissa * 5^d * 2^(exponent + d) exactly; with d
  // at most 4 the product stays below 2^63.
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const std::uint64_t scaled = mantissa * kPowersOfFive[decimals];
  const int shift = -(biased - 1075 + decimals);  // below 1e15 (< 2^50): at least -1
  if (shift <= 0) return scaled << -shift;
  if (shift >= 64) return 0;  // below a half
  std::uint64_t whole = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return whole;
}

// Writes `scaled` / 10^decimals with all its decimals ("0.0013" for 13 and
// 4), after a minus sign if `negative`.
char* WriteScaled(char* out, std::uint64_t scaled, int decimals, bool negative) {
  static constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000};
  if (negative) *out++ = '-';
  if (decimals == 2 && scaled < 10000) {
    // Two decimals below 100, as set-up imbalances: two pairs of digits.
    const auto whole = static_cast<std::uint32_t>(scaled / 100);
    const auto fraction = static_cast<std::uint32_t>(scaled % 100);
    const bool one = whole < 10;
    std::memcpy(out, kPairs + static_cast<std::size_t>(whole) * 2 + (one ? 1 : 0), 2);
    out += one ? 1 : 2;
    *out = '.';
    std::memcpy(out + 1, kPairs + static_cast<std::size_t>(fraction) * 2, 2);
    return out + 3;
  }
  // Fewer decimals: the four of scaled * 10^(4 - decimals), cut short (and
  // the point with them when there are none).
  if (scaled < kFourPlacesLimit) {
    const std::uint64_t fourPlaces = scaled * kPowersOfTen[kFixedMostDecimals - decimals];
    if (fourPlaces < kFourPlacesLimit) {
      const int cut = kFixedMostDecimals - decimals + (decimals == 0 ? 1 : 0);
      return FourPlaces(out, EightDigits(static_cast<std::uint32_t>(fourPlaces)), false) - cut;
    }
  }
  const std::uint64_t whole = scaled / kPowersOfTen[decimals];
  const auto fraction = static_cast<std::uint32_t>(scaled % kPowersOfTen[decimals]);
  if (whole <= UINT32_MAX) {
    out = WholeDigits(out, static_cast<std::uint32_t>(whole));
  } else {
    char digits[24];
    const char* first = DigitsBefore(digits + sizeof digits, whole);
    out = Copy(out, first, static_cast<int>(digits + sizeof digits - first));
  }
  if (decimals == 0) return out;
  *out++ = '.';
  // The fraction's digits, leading zeros included, are the first of the
  // four digits of fraction * 10^(4 - decimals).
  FourDigits(out, fraction * kPowersOfTen[kFixedMostDecimals - decimals]);
  return out + decimals;
}

// The short way for the most common value of a level file: below 10^4,
// with one to four decimals, and 0.001 or more. Writes at most 16
// characters; null, writing nothing, for any other value.
char* WriteFourPlaceDecimal(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e4)) return nullptr;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the check below decides
  const auto scaled = static_cast<std::uint32_t>(magnitude * kShortScale + 0.5);
  if (scaled < 10 || scaled >= kFourPlacesLimit || static_cast<double>(scaled) / kShortScale != magnitude) {
    return nullptr;
  }
  const std::uint64_t digits = EightDigits(scaled);
  if ((digits >> 32) == 0x30303030U) return nullptr;  // no fraction
  if (value < 0) *out++ = '-';
  return FourPlaces(out, digits, true);
}

}  // namespace

char* WriteIntegerText(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  // The room for 20 characters holds WholeDigits' piece of 16 after a sign.
  if (magnitude <= UINT32_MAX) return WholeDigits(out, static_cast<std::uint32_t>(magnitude));
  char text[24];
  const char* first = DigitsBefore(text + sizeof text, magnitude);
  return Copy(out, first, static_cast<int>(text + sizeof text - first));
}

char* WriteNumberText(char* out, double value) {
  if (char* end = WriteFourPlaceDecimal(out, value)) return end;
  if (std::isnan(value)) return Copy(out, "NaN", 3);
  if (std::isinf(value)) return value < 0 ? Copy(out, "-Infinity", 9) : Copy(out, "Infinity", 8);
  if (char* end = WriteShortDecimal(out, value)) return end;
  // to_chars without a format or precision gives the shortest round-trip
  // form and takes no locale.
  return std::to_chars(out, out + kNumberTextMax, value).ptr;
}

std::string NumberText(double value) {
  char text[kNumberTextMax];
  return std::string(text, WriteNumberText(text, value));
}

char* WriteFixedText(char* out, double value, int decimals) {
  if (decimals < 0 || decimals > kFixedMostDecimals || !(std::fabs(value) < kFixedLimit)) return nullptr;
  return WriteScaled(out, ScaledToNearest(std::fabs(value), decimals), decimals, std::signbit(value));
}

char* WriteMetresText(char* out, double metres) {
  if (!(std::fabs(metres) < kFixedLimit)) return WriteNumberText(out, metres);
  const std::uint64_t tenths = ScaledToNearest(std::fabs(metres), kFixedMostDecimals);
  // A value that rounds to zero loses its sign.
  const bool negative = metres < 0 && tenths != 0;
  if (tenths < kFourPlacesLimit) {
    // Below 10^4 m, as nearly every height: the short way of WriteScaled.
    if (negative) *out++ = '-';
    return FourPlaces(out, EightDigits(static_cast<std::uint32_t>(tenths)), false);
  }
  return WriteScaled(out, tenths, kFixedMostDecimals, negative);
}

}  // namespace Levelview
