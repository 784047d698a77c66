// Numbers as levelview prints them: exactly what to_chars gives for the
// shortest round trip, whichever road the value takes.
#include "tools/levelview/output/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/seeded_random.h"

namespace {

std::string ToChars(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(LevelviewNumberText, EdgeValues) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.4235, "1.4235"},
      {0.1, "0.1"},
      {2.1, "2.1"},
      {-0.0, "-0"},
      {0.0, "0"},
      {1e21, "1e+21"},
      {1e6, "1e+06"},
      {100.0, "100"},
      {0.0001, "1e-04"},
      {0.00001, "1e-05"},
      {0.001, "0.001"},
      {1e-7, "1e-07"},
      {5e-324, "5e-324"},
      {123456789.0, "123456789"},
      {0.30000001, "0.30000001"},
      {-25.3, "-25.3"},
      {9999999.99999999, "9999999.99999999"},
      {HUGE_VAL, "Infinity"},
      {-HUGE_VAL, "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(Levelview::NumberText(c.value), c.text) << c.text;
}

TEST(LevelviewNumberText, SameAsToCharsForDecimalsAndRandomBits) {
  // Every value of up to four places below 3, where the fixed and the
  // exponent form change places ("0.001", "5e-04"), with both signs.
  for (int tenThousandths = 1; tenThousandths < 30000; ++tenThousandths) {
    const double value = std::strtod((std::to_string(tenThousandths) + "e-4").c_str(), nullptr);
    ASSERT_EQ(Levelview::NumberText(value), ToChars(value)) << value;
    ASSERT_EQ(Levelview::NumberText(-value), ToChars(-value)) << value;
  }
  SeededRandom random(7);
  for (int i = 0; i < 400000; ++i) {
    // Decimals with up to nine places, as level files hold them, and any bits.
    const std::string decimal = std::to_string(random.Between(0, 2000000000)) + "e-" + std::to_string(i % 10);
    double value = std::strtod(decimal.c_str(), nullptr);
    if (i % 3 == 0) value = -value;
    ASSERT_EQ(Levelview::NumberText(value), ToChars(value)) << decimal;
    const std::uint64_t bits = random.Next();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) {
      ASSERT_EQ(Levelview::NumberText(any), ToChars(any)) << bits;
    }
  }
}

std::string Metres(double value) {
  char text[Levelview::kNumberTextMax];
  return std::string(text, Levelview::WriteMetresText(text, value));
}

TEST(LevelviewNumberText, MetresWithFourDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {102.3450, "102.3450"},
      {102.68730000000001, "102.6873"},
      {-0.0013, "-0.0013"},
      {0.0, "0.0000"},
      {-0.0, "0.0000"},
      {-0.00004, "0.0000"},
      {0.00005, "0.0001"},
      {-0.00006, "-0.0001"},
      {1.23455, "1.2346"},      // 1.2345500000000000362...: above the half
      {102.68735, "102.6873"},  // 102.6873499999999950...: below it
      {0.03125, "0.0312"},      // exactly a half: to the even digit
      {0.09375, "0.0938"},
      {-0.03125, "-0.0312"},
      {562949953421311.9, "562949953421311.8750"},  // a multiple of 1/8: whole tenths
      {4.9406564584124654e-324, "0.0000"},
      {7.0, "7.0000"},
      {99999999999.99999, "100000000000.0000"},
      {1e15, "1e+15"},
      {-HUGE_VAL, "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(Metres(c.value), c.text) << c.text;
}

TEST(LevelviewNumberText, MetresRoundAsToCharsDoes) {
  SeededRandom random(11);
  for (int i = 0; i < 400000; ++i) {
    // Heights as sums and differences of readings, and values right at a half.
    const double value = static_cast<double>(random.Between(0, 2000000000)) * 1e-5 - 10000.0 +
                         (i % 2 == 0 ? 0.0 : static_cast<double>(random.Between(0, 100)) * 1e-9);
    char text[64];
    const std::string want(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr);
    const std::string got = Metres(value);
    // Zero loses its sign.
    ASSERT_EQ(got, want == "-0.0000" ? "0.0000" : want) << want;
  }
  // Doubles of every size below 1e15, from their bits.
  for (int i = 0; i < 400000; ++i) {
    // Positive doubles below 2^50, the subnormals included.
    const std::uint64_t bits = random.Next() % 0x4310000000000000u;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!(value < 1e15)) continue;
    char text[400];
    const std::string want(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr);
    ASSERT_EQ(Metres(value), want) << bits;
  }
}

TEST(LevelviewNumberText, FixedTextAsToCharsWritesIt) {
  const auto fixed = [](double value, int decimals) {
    char text[Levelview::kNumberTextMax];
    char* end = Levelview::WriteFixedText(text, value, decimals);
    return end == nullptr ? std::string("(null)") : std::string(text, end);
  };
  const auto toChars = [](double value, int decimals) {
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
  };
  SeededRandom random(12);
  for (int decimals = 0; decimals <= Levelview::kFixedMostDecimals; ++decimals) {
    // Ties of every number of decimals (0.5, 0.25, 0.125, 0.0625, 0.03125),
    // signed zeros and values from their bits, both signs.
    for (const double value : {0.5, 1.5, 2.5, -2.5, 0.25, 0.75, 0.125, 0.0625, 0.03125, 0.0, -0.0, -0.004}) {
      EXPECT_EQ(fixed(value, decimals), toChars(value, decimals)) << value << " with " << decimals;
    }
    for (int i = 0; i < 100000; ++i) {
      std::uint64_t bits = random.Next() % 0x4310000000000000u | (random.Next() & 0x8000000000000000u);
      // Every other one between 2^-17 and 2^15, where level values lie.
      if (i % 2 == 0) bits = (bits & 0x8000000000000000u) | (0x3EE0000000000000u + random.Next() % 0x0200000000000000u);
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      if (!(std::fabs(value) < Levelview::kFixedLimit)) continue;
      ASSERT_EQ(fixed(value, decimals), toChars(value, decimals)) << bits << " with " << decimals;
    }
  }
  for (const auto& [value, decimals] : {std::pair{1e15, 2}, {HUGE_VAL, 2}, {std::nan(""), 2}, {1.0, 5}, {1.0, -1}}) {
    EXPECT_EQ(fixed(value, decimals), "(null)") << value << " with " << decimals;
  }
}

TEST(LevelviewNumberText, Integers) {
  char text[24];
  std::vector<std::int64_t> values = {0, 7, -7, 2147483647, -2147483648, 4294967295, 4294967296, INT64_MIN, INT64_MAX};
  // Each side of every power of ten, where the number of digits changes.
  std::int64_t power = 1;
  for (int digits = 1; digits <= 18; ++digits) {
    power *= 10;
    values.insert(values.end(), {power - 1, power, -power, -(power - 1)});
  }
  for (const std::int64_t value : values) {
    EXPECT_EQ(std::string(text, Levelview::WriteIntegerText(text, value)), std::to_string(value));
  }
  // Every number below a million, and numbers of every length from random
  // bits: the digits are made eight at a time, each in its own byte.
  auto same = [&](std::int64_t value) {
    return std::string(text, Levelview::WriteIntegerText(text, value)) == std::to_string(value);
  };
  for (std::int64_t value = 0; value < 1000000; ++value) ASSERT_TRUE(same(value)) << value;
  SeededRandom random(13);
  for (int i = 0; i < 400000; ++i) {
    const auto value = static_cast<std::int64_t>(random.Next() >> random.Below(64));
    ASSERT_TRUE(same(value)) << value;
    ASSERT_TRUE(same(-value)) << -value;
  }
}

}  // namespace
