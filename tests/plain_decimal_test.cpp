// The fast conversion of plain decimal fields must give, bit for bit, the
// double that the general conversion (strtod in the "C" locale, after commas
// became points) gives, for every text: wherever it answers, and through
// ParseDecimal everywhere else.
#include "reader/plain_decimal.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/c_number.h"
#include "reader/decimal_pair.h"
#include "reader/field_helpers.h"
#include "tests/support/seeded_random.h"

namespace {

using Reader::ParseDecimal;
using Reader::TryParseDecimalPair;
using Reader::TryParsePlainDecimal;

double GeneralConversion(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) {
    if (c == ',') c = '.';
  }
  return Platform::StrtodC(copy.c_str());
}

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string Shown(std::string_view text) {
  std::string shown = "'";
  for (const char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    }
  }
  return shown + "'";
}

// Counts the texts the fast path settled, so a test can show it was used.
struct Agreement {
  std::size_t settled = 0;
  std::size_t failures = 0;
};

void ExpectAgreement(std::string_view text, Agreement& agreement) {
  const std::uint64_t want = Bits(GeneralConversion(text));
  double fast = 0;
  if (TryParsePlainDecimal(text, fast)) {
    ++agreement.settled;
    if (Bits(fast) != want && ++agreement.failures <= 20) {
      ADD_FAILURE() << "fast path on " << Shown(text) << " gave bits " << std::hex << Bits(fast) << ", want " << want;
    }
  }
  const std::uint64_t got = Bits(ParseDecimal(text));
  if (got != want && ++agreement.failures <= 20) {
    ADD_FAILURE() << "ParseDecimal(" << Shown(text) << ") gave bits " << std::hex << got << ", want " << want;
  }
}

using Random = SeededRandom;

TEST(PlainDecimal, EdgeCasesAgreeWithTheGeneralConversion) {
  const char* const texts[] = {
      "",
      " ",
      "\t\n\v\f\r 7",
      "+",
      "-",
      "+-1",
      "-+1",
      ".",
      ",",
      "-.",
      "+,",
      "..5",
      ".5",
      ",5",
      "-.5",
      "5.",
      "5,",
      "0",
      "-0",
      "+0",
      "-0.",
      "-.0",
      "-0,000",
      "000",
      "0e0",
      "-0e-999999",
      "0e999999999999",
      "0,0000000000000000000001",
      "1e",
      "1E",
      "1e+",
      "1e-",
      "1e+5",
      "1E-5",
      "1e--5",
      "1e 5",
      "1.5e2.5",
      "1,5e2",
      "1.234,5",
      "1,2,3",
      "12 34",
      "1e22",
      "1e23",
      "-1e22",
      "1e-22",
      "1e-23",
      "9007199254740992",
      "9007199254740993",
      "9007199254740992e22",
      "9007199254740993e-22",
      "4503599627370497e-22",
      "1234567890123456789",
      "12345678901234567890",
      "0.1",
      "0.3",
      "123456789012345678e-22",
      "1e0000000000000000000022",
      "1e-0000000000000000022",
      "00000000000000000000001",
      "1.00000000000000000000",
      "  412.5310",
      "   1,23456",
      "  -0.00001",
      "99999999.9",
      "0x",
      "0x1p3",
      "-0X1P-2",
      "0x1,8p1",
      "00x1",
      "x1",
      "inf",
      "-INF",
      "Infinity",
      "nan",
      "NAN(123)",
      "-nan",
      "i",
      "n",
      "+i",
      "e5",
      ".e5",
      "-e",
      "1\x00"
      "5",
      "\xA0"
      "1",
      "1\xA0",
      "5\r",
      "\r5",
      "1e400",
      "1e-400",
      "2.2250738585072011e-308",
      "4.9e-324",
      "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000"};
  Agreement agreement;
  for (const char* text : texts) ExpectAgreement(text, agreement);
  ExpectAgreement(std::string_view("1\0"
                                   "5",
                                   3),
                  agreement);
}

// The pair conversion, wherever it answers, gives both fields' doubles.
void ExpectPairAgreement(std::string_view first, std::string_view second, Agreement& agreement) {
  double firstValue = 0, secondValue = 0;
  if (!TryParseDecimalPair(first, second, firstValue, secondValue)) return;
  ++agreement.settled;
  const std::uint64_t wantFirst = Bits(GeneralConversion(first)), wantSecond = Bits(GeneralConversion(second));
  if ((Bits(firstValue) != wantFirst || Bits(secondValue) != wantSecond) && ++agreement.failures <= 20) {
    ADD_FAILURE() << "pair " << Shown(first) << ", " << Shown(second) << " gave bits " << std::hex << Bits(firstValue)
                  << ", " << Bits(secondValue) << "; want " << wantFirst << ", " << wantSecond;
  }
}

// Every text of up to five characters over an alphabet of what fields hold.
TEST(PlainDecimal, AllShortTextsAgree) {
  constexpr std::string_view kAlphabet = "019.,eE+- \txn";
  Agreement agreement;
  std::string text;
  for (std::size_t length = 0; length <= 5; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= kAlphabet.size();
    text.assign(length, ' ');
    for (std::size_t n = 0; n < combinations; ++n) {
      std::size_t rest = n;
      for (std::size_t i = 0; i < length; ++i) {
        text[i] = kAlphabet[rest % kAlphabet.size()];
        rest /= kAlphabet.size();
      }
      ExpectAgreement(text, agreement);
    }
  }
  EXPECT_GT(agreement.settled, 0u);
}

// A text shaped like a number: blanks, sign, digits with a mark, exponent,
// then anything; each part may be missing or odd.
std::string NumberLikeText(Random& random) {
  std::string text;
  for (std::size_t i = random.Below(4); i > 0; --i) text += random.From(" \t\r\v\f\n");
  if (random.Below(3) == 0) text += random.From("+-");
  const std::size_t digits = random.Below(22);
  const std::size_t mark = random.Below(digits + 3);
  for (std::size_t i = 0; i < digits; ++i) {
    if (i == mark) text += random.From(".,");
    // Zeros often, so that leading and trailing zeros are common.
    text += random.Below(4) == 0 ? '0' : static_cast<char>('0' + random.Below(10));
  }
  if (mark == digits) text += random.From(".,");
  if (random.Below(3) == 0) {
    text += random.From("eE");
    if (random.Below(2) == 0) text += random.From("+-");
    for (std::size_t i = random.Below(4); i > 0; --i) text += static_cast<char>('0' + random.Below(10));
  }
  for (std::size_t i = random.Below(4); i > 0; --i) text += random.From("0123456789.,eE+- xX\tinfaINFA\xA0");
  return text;
}

TEST(PlainDecimal, GeneratedNumbersAgree) {
  Random random(20240501);
  Agreement agreement;
  constexpr int kTexts = 300000;
  for (int i = 0; i < kTexts; ++i) ExpectAgreement(NumberLikeText(random), agreement);
  // Most of these are plain numbers: the fast path must have been taken.
  EXPECT_GT(agreement.settled, kTexts / 2u);
}

// Random bytes of every length up to 12, from a field-like alphabet.
TEST(PlainDecimal, GeneratedJunkAgrees) {
  Random random(7);
  Agreement agreement;
  std::string text;
  for (int i = 0; i < 300000; ++i) {
    text.clear();
    for (std::size_t length = random.Below(13); length > 0; --length) {
      text += random.From("0123456789012345678901234.,.,eE+- \t\r\v\fxXiInNa#\xA0\xFF");
    }
    ExpectAgreement(text, agreement);
  }
}

// Values as instruments write them: fixed decimals right-aligned in a field
// of ten characters, with a point or a comma.
TEST(PlainDecimal, FixedWidthFieldsAgree) {
  Random random(42);
  Agreement agreement;
  char field[64];
  for (int i = 0; i < 300000; ++i) {
    const int decimals = static_cast<int>(random.Below(7));
    const double magnitude = static_cast<double>(random.Next() % 100000000000u) / 1000.0;
    const double value = random.Below(4) == 0 ? -magnitude : magnitude;
    std::snprintf(field, sizeof field, "%10.*f", decimals, value);
    std::string text(field);
    if (text.size() > 10) text.resize(10);
    if (random.Below(2) == 0) {
      for (char& c : text) {
        if (c == '.') c = ',';
      }
    }
    ExpectAgreement(text, agreement);
  }
  EXPECT_EQ(agreement.settled, 300000u);
}

// Shortest round-trip digits of random doubles, in plain and exponent form.
TEST(PlainDecimal, RandomDoublesAgree) {
  Random random(99);
  Agreement agreement;
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    double value;
    const std::uint64_t bits = random.Next();
    std::memcpy(&value, &bits, sizeof value);
    if (value != value) continue;
    const int precision = 1 + static_cast<int>(random.Below(19));
    std::snprintf(text, sizeof text, random.Below(2) == 0 ? "%.*g" : "%.*e", precision, value);
    ExpectAgreement(text, agreement);
    // The same digits near 1, where the fast path answers.
    std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(random.Next() % 1000000) / 997.0);
    ExpectAgreement(text, agreement);
  }
}

// The C library rounds in the current rounding mode; the fast paths leave
// every mode but rounding to nearest to it.
TEST(PlainDecimal, AgreesInEveryRoundingMode) {
  const int saved = std::fegetround();
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    Random random(static_cast<std::uint64_t>(mode) + 1);
    Agreement agreement;
    for (int i = 0; i < 50000; ++i) ExpectAgreement(NumberLikeText(random), agreement);
    for (const char* pair : {"  -3.24350", "   3.24350", "-1.75     ", "  12345678"}) {
      double first = 0, second = 0;
      if (TryParseDecimalPair(pair, "  -0.0001", first, second)) {
        ++agreement.settled;
        EXPECT_EQ(Bits(first), Bits(GeneralConversion(pair))) << pair;
        EXPECT_EQ(Bits(second), Bits(GeneralConversion("  -0.0001"))) << pair;
      }
    }
    if (mode == FE_TONEAREST) {
      EXPECT_GT(agreement.settled, 0u);
    } else {
      EXPECT_EQ(agreement.settled, 0u) << "rounding mode " << mode;
    }
  }
  std::fesetround(saved);
}

// Every window of eight characters over an alphabet of what value fields
// hold, at the end or the start of a field of ten, in either place of the
// pair.
TEST(DecimalPair, AllWindowsOfEightAgree) {
  constexpr std::string_view kAlphabet = " 019.,-";
  Agreement agreement;
  std::string window(8, ' ');
  std::size_t combinations = 1;
  for (int i = 0; i < 8; ++i) combinations *= kAlphabet.size();
  for (std::size_t n = 0; n < combinations; ++n) {
    std::size_t rest = n;
    for (char& c : window) {
      c = kAlphabet[rest % kAlphabet.size()];
      rest /= kAlphabet.size();
    }
    ExpectPairAgreement("  " + window, "    12.345", agreement);
    if (n % 7 == 0) ExpectPairAgreement("     0,001", window + "  ", agreement);
  }
  EXPECT_GT(agreement.settled, 0u);
}

// Fields of every width the pair takes and some it does not: number-like
// texts, fixed decimals and junk, padded or cut to width.
TEST(DecimalPair, GeneratedFieldsAgree) {
  Random random(31337);
  Agreement agreement;
  char formatted[64];
  auto field = [&] {
    std::string text;
    switch (random.Below(4)) {
      case 0:
        text = NumberLikeText(random);
        break;
      case 1: {
        const int decimals = static_cast<int>(random.Below(8));
        std::snprintf(formatted, sizeof formatted, "%.*f", decimals,
                      static_cast<double>(random.Next() % 1000000000u) / 1000.0);
        text = formatted;
        if (random.Below(3) == 0) {
          for (char& c : text) {
            if (c == '.') c = ',';
          }
        }
        break;
      }
      case 2:
        for (std::size_t i = random.Below(10); i > 0; --i) text += random.From("0123456789.,  -+eE\tx");
        break;
      default:
        text = std::to_string(random.Next() % 100000000u);
        break;
    }
    // Mostly the width of the sight values, which the pair takes.
    const std::size_t width = random.Below(2) == 0 ? 10 : 6 + random.Below(13);  // 6 to 18
    if (text.size() > width) text.erase(0, text.size() - width);
    const std::string padding(width - text.size(), ' ');
    switch (random.Below(3)) {
      case 0:
        return text + padding;
      case 1:
        return padding.substr(0, padding.size() / 2) + text + padding.substr(padding.size() / 2);
      default:
        return padding + text;
    }
  };
  for (int i = 0; i < 300000; ++i) ExpectPairAgreement(field(), field(), agreement);
  EXPECT_GT(agreement.settled, 10000u);
}

// Fields of ten characters whose numbers reach before the last eight: every
// two leading characters before every last eight over small alphabets, so
// that digits, marks, minus signs and spaces stand in every place, next to
// a filled field, a short one and one of their own kind.
TEST(DecimalPair, AllTenCharacterFieldsAgree) {
  constexpr std::string_view kHeads = " 019.,-+";
  constexpr std::string_view kDigitsAndMarks = "09.";
  constexpr std::string_view kAllKinds = " -9,";
  Agreement agreement;
  std::string field(10, ' ');
  auto fill = [&field](std::size_t n, std::size_t from, std::string_view alphabet) {
    for (std::size_t i = from; i < field.size(); ++i) {
      field[i] = alphabet[n % alphabet.size()];
      n /= alphabet.size();
    }
  };
  const std::size_t headCount = kHeads.size() * kHeads.size();
  for (std::size_t head = 0; head < headCount; ++head) {
    field[0] = kHeads[head % kHeads.size()];
    field[1] = kHeads[head / kHeads.size()];
    std::size_t windows = 1;
    for (int i = 0; i < 8; ++i) windows *= kDigitsAndMarks.size();
    for (std::size_t n = 0; n < windows; ++n) {
      fill(n, 2, kDigitsAndMarks);
      ExpectPairAgreement(field, "1014.23500", agreement);
      ExpectPairAgreement("-9,8765432", field, agreement);
      ExpectPairAgreement(field, "  12.345  ", agreement);
      ExpectPairAgreement(field, "   -12.345", agreement);
      ExpectPairAgreement(field, field, agreement);
    }
  }
  std::size_t windows = 1;
  for (int i = 0; i < 10; ++i) windows *= kAllKinds.size();
  for (std::size_t n = 0; n < windows; ++n) {
    fill(n, 0, kAllKinds);
    ExpectPairAgreement(field, "-1014.2350", agreement);
    ExpectPairAgreement("  1014.235", field, agreement);
  }
  EXPECT_GT(agreement.settled, 50000u);
}

// Right-aligned numbers of 8 to 10 characters with random digits, a mark
// anywhere or none, a minus or not, some with a character or two replaced.
TEST(DecimalPair, GeneratedTenCharacterFieldsAgree) {
  Random random(2718);
  Agreement agreement;
  auto field = [&] {
    std::string text;
    const bool negative = random.Below(3) == 0;
    const std::size_t length = 8 + random.Below(3) - (negative ? 1 : 0);
    const std::size_t mark = random.Below(length + 2);  // past the end: none
    for (std::size_t i = 0; i < length; ++i) {
      if (i == mark) {
        text += random.Below(2) == 0 ? '.' : ',';
      } else {
        text += random.Below(5) == 0 ? '0' : static_cast<char>('0' + random.Below(10));
      }
    }
    if (negative) text.insert(0, 1, '-');
    text.insert(0, 10 - text.size(), ' ');
    for (std::size_t i = random.Below(6); i < 2; ++i) text[random.Below(10)] = random.From("0123456789 .,-+e");
    return text;
  };
  for (int i = 0; i < 300000; ++i) ExpectPairAgreement(field(), field(), agreement);
  EXPECT_GT(agreement.settled, 100000u);
}

TEST(DecimalPair, TakesTheUsualSightValues) {
  struct Case {
    std::string_view first, second;
    double firstValue, secondValue;
  };
  const Case cases[] = {
      {"   3.24350", "    23,456", 3.2435, 23.456},  // right-aligned
      {"3.24350   ", "23.456    ", 3.2435, 23.456},  // left-aligned
      {"  -3.24350", "-23.456   ", -3.2435, -23.456},
      {"  12345678", "  5.      ", 12345678.0, 5.0},
      {"       .25", "  -0.000  ", 0.25, -0.0},
      {"1014.23500", "-1014.2350", 1014.235, -1014.235},  // filled
      {" 123456789", "-0.0000000", 123456789.0, -0.0},
      {" -.1234567", "99,9999999", -0.1234567, 99.9999999},
      {"1234567890", "9876543,21", 1234567890.0, 9876543.21},
  };
  for (const Case& c : cases) {
    double first = 1, second = 1;
    ASSERT_TRUE(TryParseDecimalPair(c.first, c.second, first, second)) << c.first << ", " << c.second;
    EXPECT_EQ(Bits(first), Bits(c.firstValue)) << c.first;
    EXPECT_EQ(Bits(second), Bits(c.secondValue)) << c.second;
  }
  // Shapes beside the usual ones, converted as the import converts them:
  // by the pair where it answers, else field by field.
  for (const auto& pair : {std::pair{" 1.5e2    ", "1         "},
                           {"123456.789", "1         "},
                           {"  1.2.3456", "1         "},
                           {"\t  1.2345", "1         "},
                           {"  +1.2345 ", "1         "},
                           {"  - 1.234 ", "1         "},
                           {"  1 2     ", "1         "},
                           {"   -      ", "1         "},
                           {" 12345678 ", "1         "}}) {
    double first = 0, second = 0;
    if (!TryParseDecimalPair(pair.first, pair.second, first, second)) {
      first = ParseDecimal(pair.first);
      second = ParseDecimal(pair.second);
    }
    EXPECT_EQ(Bits(first), Bits(GeneralConversion(pair.first))) << pair.first;
    EXPECT_EQ(Bits(second), Bits(GeneralConversion(pair.second))) << pair.second;
  }
}

// Forms the fast path cannot compute with one exact operation: whichever
// conversion takes them, the doubles are the C library's.
TEST(PlainDecimal, RareFormsAgree) {
  Agreement agreement;
  for (const char* text : {"inf", "-Infinity", "nan", " NAN(1)", "0x1p3", "-0X1", "12345678901234567890", "1e23",
                           "1e-23", "9007199254740993", "1.7976931348623157e308"}) {
    ExpectAgreement(text, agreement);
  }
}

}  // namespace
