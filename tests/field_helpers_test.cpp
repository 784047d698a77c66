// The field helpers decide what the host receives for short, blank and odd
// fields, so their edges are pinned down case by case.
#include "reader/field_helpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Reader::ParseDecimal;
using Reader::ParseInteger;
using Reader::SliceField;
using Reader::TrimSpaces;

// Two rules meet here. A line shorter than the count gives an empty field even if it reaches the
// start, so nine characters at offset 8 with count 10 give "". A line at least as long as the
// count is cut at its end, so ten characters give "90".
TEST(SliceField, FieldsOfShortAndLongLines) {
  struct Case {
    std::string_view line;
    std::size_t start, count;
    std::string_view expected;
  };
  const Case cases[] = {
      {"63A", 4, 4, ""},
      {"63AB1234", 4, 4, "1234"},
      {"63AB12", 4, 4, "12"},
      {"63AB1", 4, 4, "1"},
      {"63AB", 4, 4, ""},
      {"123456789", 8, 10, ""},     // holds offset 8 but is shorter than the count
      {"1234567890", 8, 10, "90"},  // ends inside the field
      {"12345678901234567890", 8, 10, "9012345678"},
      {"", 0, 0, ""},
      {"", 0, 4, ""},
      {"A", 0, 1, "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliceField(c.line, c.start, c.count), c.expected)
        << "'" << c.line << "' at " << c.start << " count " << c.count;
  }
}

// A tab or a 0xA0 byte stops the trimming, and spaces beyond it stay. This matters to the sight
// labels, which are compared whole: "BS" followed by a tab is not "BS".
TEST(TrimSpaces, OnlySpacesAreBlank) {
  struct Case {
    std::string_view text, expected;
  };
  // The 0xA0 text is split into two literals because a hex escape takes every hex digit after it,
  // and the B of "BS" would become part of it.
  const Case cases[] = {
      {"  BS  ", "BS"},
      {"\tBS", "\tBS"},
      {"BS\t ", "BS\t"},
      {"", ""},
      {" ", ""},
      {"     ", ""},
      {"A B", "A B"},
      {"  FS1           ", "FS1"},
      {"\xA0"
       "BS",
       "\xA0"
       "BS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimSpaces(c.text), c.expected) << "'" << c.text << "'";
  }
}

// NaNs match on sign alone, whatever their payload. Other values are compared by their bytes, so
// 0.0 and -0.0 count as different.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A comma reads as a point wherever it stands, so "1.234,5" becomes "1.234.5" and ends at the
// second point with 1.234. In the same way "0x1,8p1" is 1.5 times 2, or 3.
TEST(ParseDecimal, PointOrCommaAndTheCLibraryRules) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view text;
    double expected;
  };
  const Case cases[] = {
      {"12,5", 12.5},
      {"12.5", 12.5},
      {"1,25", 1.25},
      {"  -0.5", -0.5},
      {"\t\n\v\f\r 7", 7.0},
      {"+3", 3.0},
      {"1,5e2", 150.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1E-2", 0.01},
      {"1.234,5", 1.234},
      {"0,1", 0.1},
      {".5", 0.5},
      {"5.", 5.0},
      {"  412.5310", 412.531},
      {"-0", -0.0},
      {"-0,000", -0.0},
      {"", 0.0},
      {"    ", 0.0},
      {"abc", 0.0},
      {"-", 0.0},
      {",", 0.0},
      {"\xA0"
       "1",
       0.0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"4.9e-324", 4.9e-324},
      {"inf", inf},
      {"-Infinity", -inf},
      {"0x1p3", 8.0},
      {"0x1,8p1", 3.0},
      {"0x", 0.0},
      {"9007199254740993", 9007199254740992.0},  // halfway: ties to even
      {"0.1000000000000000055511151231257827", 0.1},
  };
  for (const Case& c : cases) {
    const double got = ParseDecimal(c.text);
    EXPECT_TRUE(SameDouble(got, c.expected)) << "'" << c.text << "' gave " << got << ", want " << c.expected;
  }
  // Kept out of the table because the sign of these NaNs is not pinned down, only that the result
  // is one.
  EXPECT_TRUE(std::isnan(ParseDecimal("nan")));
  EXPECT_TRUE(std::isnan(ParseDecimal(" NAN(123)")));
}

// The reference for the differential tests below is the GNU C library, whose
// atof and 64-bit strtol the results must match; Windows' C runtime reads
// numbers differently, so they run on Linux only.
#if !defined(_WIN32)
// Whatever the field, the result is atof's in the "C" locale of the text
// with every comma turned into a point.
TEST(ParseDecimal, AgreesWithAtof) {
  const char* fields[] = {"  1014.235",
                          "1,0000",
                          "-12.34567",
                          "1e5",
                          "1e-5",
                          "  00001,2",
                          "123456789012345678901234",
                          "0.000001",
                          "-.5e+3",
                          "1.7976931348623157e308",
                          "2.2250738585072011e-308",
                          "0X1.FFFP-2",
                          "nan(abc)",
                          "+inf",
                          "12 34",
                          "1,2,3",
                          "      -0,0",
                          "1e0001",
                          "3.14159265358979323846",
                          "5e-324",
                          "2.4703282292062328e-324"};
  for (const char* field : fields) {
    // atof in the "C" locale stops at a comma, so the reference gets a copy with points. "1,2,3"
    // becomes "1.2.3", which both sides must read as 1.2.
    std::string withPoints = field;
    for (char& c : withPoints) {
      if (c == ',') c = '.';
    }
    // atof follows the process locale. That is "C" at program start, so this comparison relies on
    // no earlier setlocale call having changed the decimal point.
    EXPECT_TRUE(SameDouble(ParseDecimal(field), std::atof(withPoints.c_str()))) << "'" << field << "'";
  }
}

#endif

// Skips leading white space, takes one sign and reads decimal digits up to the first other
// character. "12A34" gives 12, while "- 5" gives 0 because a space follows the sign.
TEST(ParseInteger, ReadsAsAtoi) {
  struct Case {
    std::string_view text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"17", 17},
      {"   17", 17},
      {"00012", 12},
      {"12A34", 12},
      {"-0001", -1},
      {"+5", 5},
      {"- 5", 0},
      {"\t-3", -3},
      {"\v\f\r\n8", 8},
      {"", 0},
      {"     ", 0},
      {"AB", 0},
      {"+-", 0},
      {"0x", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.expected) << "'" << c.text << "'";
  }
}

#if !defined(_WIN32)
// Results are not held at the 32-bit limits. The text is read as a 64-bit number, held at the
// 64-bit limits, and its low 32 bits are kept: "4294967297" gives 1, "99999999999999999999" gives
// -1 and its negative gives 0.
TEST(ParseInteger, OverflowMatchesTheCLibrary) {
  for (const char* text : {"9999999999", "-9999999999", "4294967297", "99999999999999999999", "-99999999999999999999",
                           "9223372036854775807", "9223372036854775808", "-9223372036854775808"}) {
    // The cast does the cut to 32 bits, so the expected values need a 64-bit long, as on 64-bit
    // Linux.
    EXPECT_EQ(ParseInteger(text), static_cast<std::int32_t>(std::strtol(text, nullptr, 10))) << text;
  }
}

#endif

}  // namespace
