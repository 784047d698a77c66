// The profile's coordinates are written to the same bytes as
// WriteFixedText writes them with one decimal.
#include "tools/levelview/output/tenths_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tools/levelview/output/number_text.h"

namespace Levelview {
namespace {

// "" where WriteTenthsText takes no value.
std::string Tenths(double value) {
  char text[kNumberTextMax];
  char* end = WriteTenthsText(text, value);
  return end == nullptr ? std::string() : std::string(text, end);
}

// Has no check for a null end, which WriteFixedText returns for 1e15 or NaN, so callers must pass
// only values it takes.
std::string Fixed(double value) {
  char text[kNumberTextMax];
  return std::string(text, WriteFixedText(text, value, 1));
}

TEST(TenthsText, AsWriteFixedTextWritesThem) {
  std::vector<double> values = {0.0,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                1e-300,
                                0.04999999999999999,
                                9.95,
                                99.95,
                                999.95,
                                9999.95,
                                99999.95,
                                std::nextafter(kTenthsLimit, 0.0)};
  // Every tie and every tenth below the limit, and the doubles either side.
  for (std::int64_t k = 0; k < 2000000; ++k) {
    // Even k gives a tenth and odd k a tie: 4 gives 0.2, 3 gives about 0.15, midway between 0.1
    // and 0.2.
    const double value = static_cast<double>(k) * 0.05;
    values.push_back(value);
    // For k = 0 this stays 0.0, so no negative value gets into the list.
    values.push_back(std::nextafter(value, 0.0));
    values.push_back(std::nextafter(value, kTenthsLimit));
  }
  std::mt19937_64 random(20261214);
  // Drawn over the widest range alone, few values would be small.
  for (const double range : {1.0, 1000.0, kTenthsLimit}) {
    std::uniform_real_distribution<double> within(0.0, range);
    for (int i = 0; i < 200000; ++i) values.push_back(within(random));
  }
  int failures = 0;
  for (const double value : values) {
    // A neighbour or a rounded random draw can land on the limit itself, which WriteTenthsText
    // refuses.
    if (!(value < kTenthsLimit)) continue;
    const std::string want = Fixed(value);
    // Only mismatches are counted, and the first ten are reported.
    if (Tenths(value) != want && ++failures <= 10) {
      // Hexfloat tells adjacent doubles apart.
      ADD_FAILURE() << std::hexfloat << value << ": " << Tenths(value) << " instead of " << want;
    }
  }
}

TEST(TenthsText, TakesNoValueOutsideItsRange) {
  // -0.0 compares equal to 0.0, so a plain check for value < 0 would let it through.
  for (const double value : {-0.0, -1e-300, -0.05, kTenthsLimit, 1e300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(Tenths(value), "") << value;
  }
}

}  // namespace
}  // namespace Levelview
