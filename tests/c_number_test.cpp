// The "C"-locale conversion behind every decimal field: which forms it reads
// and the exact double it gives for each, on every platform.
#include "platform/c_number.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/c_number_from_chars.h"

#if !defined(_WIN32)
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <random>
#endif

namespace {

// Comparing bits tells apart what == cannot: -0 equals 0 as a double, and a NaN equals nothing,
// not even itself. memcpy reads the bits without breaking the aliasing rules.
std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Pads to sixteen digits, so a failed comparison shows sign, exponent and fraction in fixed
// places.
std::string Hex(std::uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIX64, bits);
  return text;
}

// One input and the exact double it must give. For "1.25" the bits are 0x3FF4000000000000: sign 0,
// exponent field 0x3FF for a power of zero, and a fraction of one quarter.
struct NumberCase {
  const char* text;
  std::uint64_t bits;
};

// What glibc's strtod gives in the "C" locale.
const NumberCase kNumberCases[] = {
    // Plain decimals, blanks, signs, and texts that hold no number.
    {"1.25", 0x3FF4000000000000},
    {"0.1", 0x3FB999999999999A},
    {" \t\n\v\f\r+1.5e2x", 0x4062C00000000000},
    {".5", 0x3FE0000000000000},
    {"5.", 0x4014000000000000},
    {"1e", 0x3FF0000000000000},
    {"1e+", 0x3FF0000000000000},
    {"1E-2", 0x3F847AE147AE147B},
    {"1,5", 0x3FF0000000000000},
    {"-0", 0x8000000000000000},
    {"-0.000", 0x8000000000000000},
    {"", 0},
    {"   ", 0},
    {"abc", 0},
    {"-", 0},
    {"+", 0},
    {"-.", 0},
    {"-.e1", 0},
    {"--1", 0},
    {"+-1", 0},
    {"- 1", 0},
    // Rounding to nearest, ties to even, decided by the last digit.
    {"9007199254740993", 0x4340000000000000},
    {"9007199254740995", 0x4340000000000002},
    {"9007199254740993.0000000000000000000000000001", 0x4340000000000001},
    {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFF},
    {"2.2250738585072014e-308", 0x0010000000000000},
    {"4.9406564584124654e-324", 0x0000000000000001},
    // Overflow gives infinity, underflow a signed zero.
    {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF},
    {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFF},
    {"1.7976931348623159e308", 0x7FF0000000000000},
    {"-1e400", 0xFFF0000000000000},
    {"1e99999999999999999999", 0x7FF0000000000000},
    {"2.4703282292062328e-324", 0x0000000000000001},
    {"2.4703282292062327e-324", 0x0000000000000000},
    {"-1e-400", 0x8000000000000000},
    {"0.000000000000000000000000000000001e-300", 0x0000000000000000},
    {"1000000000000000000000000000000000e-350", 0x00000000001EE257},
    // Hexadecimal.
    {"0x1p3", 0x4020000000000000},
    {"0X1.8P1", 0x4008000000000000},
    {"0x.8", 0x3FE0000000000000},
    {"0x1p", 0x3FF0000000000000},
    {"0x1.", 0x3FF0000000000000},
    {"-0x1p-1074", 0x8000000000000001},
    {"0x1p-1075", 0x0000000000000000},
    {"0x1.0000000000001p-1075", 0x0000000000000001},
    {"0x1.fffffffffffff8p1023", 0x7FF0000000000000},
    {"0x1p1024", 0x7FF0000000000000},
    {"0x", 0x0000000000000000},
    {"-0x", 0x8000000000000000},
    {"0xg", 0x0000000000000000},
    {"0x-1", 0x0000000000000000},
    // Infinity and NaN in any case, with glibc's NaN payloads.
    {"inf", 0x7FF0000000000000},
    {"-INFINITY", 0xFFF0000000000000},
    {"Infinit", 0x7FF0000000000000},
    {"in", 0x0000000000000000},
    {"nan", 0x7FF8000000000000},
    {"-NaN", 0xFFF8000000000000},
    {"nan()", 0x7FF8000000000000},
    {"nan(123)", 0x7FF800000000007B},
    {"NAN(0x1F)", 0x7FF800000000001F},
    {"nan(017)", 0x7FF800000000000F},
    {"nan(08)", 0x7FF8000000000000},
    {"nan(abc_1)", 0x7FF8000000000000},
    {"nan(0x8000000000001)", 0x7FF8000000000001},
    {"nan(0xfffffffffffffffff)", 0x7FFFFFFFFFFFFFFF},
    {"nan(1", 0x7FF8000000000000},
    {"nan(1 )", 0x7FF8000000000000},
};

// EXPECT rather than ASSERT lets the loop go on, so one run reports each wrong row with its text.
TEST(CNumber, FormsAndExactValues) {
  for (const NumberCase& c : kNumberCases) {
    EXPECT_EQ(Hex(Bits(Platform::StrtodC(c.text))), Hex(c.bits)) << "'" << c.text << "'";
  }
}

// Holds the from_chars version to the same table, so the two functions must agree down to signed
// zeros and NaN payloads.
TEST(CNumberFromChars, FormsAndExactValues) {
  for (const NumberCase& c : kNumberCases) {
    EXPECT_EQ(Hex(Bits(Platform::StrtodFromChars(c.text))), Hex(c.bits)) << "'" << c.text << "'";
  }
}

#if !defined(_WIN32)
// Texts in every form strtod reads, and near its hard cases: decimal and
// hexadecimal digits with points and exponents, blanks, stray signs, INF and
// NAN spellings, and values next to halfway points, the subnormal range and
// the overflow threshold.
class NumberTexts {
 public:
  // A fixed seed gives the same texts on each run, as the standard specifies the output of
  // mt19937_64; a failure can therefore be repeated.
  explicit NumberTexts(std::uint64_t seed) : random_(seed) {}

  // Builds a text from left to right: blanks, up to two signs, a body and perhaps one stray
  // character. Adding or moving a random draw changes the texts that follow for the same seed.
  std::string Next() {
    std::string text;
    while (Below(4) == 0) text += Pick(" \t\n\v\f\r");
    if (Below(3) == 0) text += Pick("+-");
    // A second sign makes texts such as "+-1", which hold no number and must read as zero.
    if (Below(10) == 0) text += Pick("+-");
    // Cases 3 to 5 fall to the default, so about half the bodies are plain decimals.
    switch (Below(6)) {
      case 0:
        text += Pick({"nan", "NaN", "inf", "INFINITY", "infinit", "in", "na", "nan(", "nan()", "nan(0x1f)", "nan(017)",
                      "nan(08)", "nan(123)", "nan(abc_1)", "nan(0x)", "nan(99999999999999999999999)", "nan(1"});
        break;
      case 1:
        text += Digits(true);
        break;
      case 2:
        text += NearHalfway();
        break;
      default:
        text += Digits(false);
        break;
    }
    // The extra character may end the number, as a comma does, or join it: a 9 after "12" makes
    // 129, and an x after "0" makes "0x".
    if (Below(3) == 0) text += Pick("x.e,p- 9");
    return text;
  }

 private:
  // n must not be zero, so Pick needs a string with at least one character. The slight bias of the
  // remainder doesn't matter for choosing test texts.
  unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }
  char Pick(const char* characters) { return characters[Below(static_cast<unsigned>(std::strlen(characters)))]; }
  // Takes a braced list of words. The array lives only until the end of the calling statement, but
  // the returned pointer stays valid because it points at a string literal.
  template <std::size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return words[Below(N)];
  }

  std::string Digits(bool hex) {
    std::string text = hex ? (Below(2) ? "0x" : "0X") : "";
    const char* digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Mostly 0 to 24 digits, and about one time in twenty up to 799, far more than a double can
    // hold. Zero digits is allowed and leaves a bare "0x" or an exponent with no number before it.
    const unsigned count = Below(Below(20) == 0 ? 800 : 25);
    bool point = false;
    for (unsigned i = 0; i < count; ++i) {
      if (!point && Below(8) == 0) {
        text += '.';
        point = true;
        // Up to 399 zeros after the point push the digits below the smallest subnormal, unless a
        // large exponent brings them back.
        if (Below(4) == 0) text += std::string(Below(400), '0');
      }
      text += Pick(digits);
    }
    // This may be a second point, where reading must stop: "1.5.e3" is 1.5, and the exponent is
    // not used.
    if (Below(6) == 0) text += '.';
    if (Below(2) == 0) {
      text += hex ? Pick("pP") : Pick("eE");
      if (Below(2) == 0) text += Pick("+-");
      // Exponents reach 1199, enough to pass both ends of the range in decimal (about 308 and
      // -324) and in binary (1024 and -1075).
      text += std::to_string(Below(Below(3) == 0 ? 1200 : 400));
    }
    return text;
  }

  // The exact midpoint between a random double and the next one up, cut
  // off somewhere or nudged by a last digit.
  std::string NearHalfway() {
    // Random bits spread the values over the whole exponent range, where random decimals would
    // cluster.
    std::uint64_t bits = random_();
    if (Below(4) == 0) bits &= 0x800FFFFFFFFFFFFF;  // subnormal
    // Keeps sign and fraction but sets the exponent field to the largest finite one or the
    // smallest normal one, next to overflow and the subnormal range.
    if (Below(4) == 0) bits = (bits & 0x800FFFFFFFFFFFFF) | (std::uint64_t{Below(2) ? 0x7FEu : 0x001u} << 52);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // An exponent field of all ones is an infinity or NaN, which has no midpoint.
    if (!std::isfinite(value)) value = 1.0;
    const double next = std::nextafter(value, HUGE_VAL);
    // A midpoint needs one bit more than a double's 53, hence long double. Above the largest
    // double the neighbour is infinite, so the value is averaged with itself to stay finite.
    const long double middle = (static_cast<long double>(value) + (std::isfinite(next) ? next : value)) / 2;
    char text[1200];
    // Prints 17 to 816 digits after the point; a short cut rounds to one side of the midpoint, a
    // long one can hold it exactly. The buffer has room for the longest.
    std::snprintf(text, sizeof text, "%.*Le", static_cast<int>(Below(800)) + 17, middle);
    std::string result = text;
    switch (Below(4)) {
      case 0:
        // A 1 after the last digit moves the text slightly away from zero, so a tie must no longer
        // go to even.
        result.insert(result.find('e'), "1");
        break;
      case 1:
        // The hexadecimal form writes the midpoint exactly, which tests ties in the other
        // notation.
        std::snprintf(text, sizeof text, "%La", middle);
        result = text;
        break;
      default:
        break;
    }
    return result;
  }

  std::mt19937_64 random_;
};

// strtod_l with its own "C" locale keeps the reference independent of the locale the process has
// set.
TEST(CNumberFromChars, SameDoublesAsGlibc) {
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  ASSERT_NE(cLocale, nullptr);
  NumberTexts texts(20240611);
  int mismatches = 0;
  // Stops after ten mismatches, so a broken conversion doesn't flood the log.
  for (int i = 0; i < 300000 && mismatches < 10; ++i) {
    const std::string text = texts.Next();
    const std::uint64_t want = Bits(strtod_l(text.c_str(), nullptr, cLocale));
    const std::uint64_t got = Bits(Platform::StrtodFromChars(text.c_str()));
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << "'" << text << "': glibc " << Hex(want) << ", from_chars " << Hex(got);
    }
  }
  freelocale(cLocale);
}
#endif

}  // namespace
