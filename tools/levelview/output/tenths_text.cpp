#include "tools/levelview/output/tenths_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Levelview {
namespace {

// The digits of 00 to 99, two by two.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// value * 10 rounded to the nearest integer, a tie to the even one, from
// the double's exact binary value, as the fixed form of to_chars rounds:
// value = mantissa * 2^exponent, so value * 10 = mantissa * 5 *
// 2^(exponent + 1) exactly. `value` is finite, positive and below
// kTenthsLimit, so the exponent is negative enough for a shift.
std::uint32_t TenthsToNearest(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  if (biased == 0) return 0;  // below 2^-1022: rounds to zero
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const std::uint64_t scaled = mantissa * 5;  // below 2^56
  const int shift = 1075 - 1 - biased;        // below 2^17 (biased at most 1039): at least 35
  if (shift >= 64) return 0;                  // below a half
  std::uint64_t whole = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return static_cast<std::uint32_t>(whole);
}

}  // namespace

char* WriteTenthsText(char* out, double value) {
  if (!(value >= 0 && value < kTenthsLimit) || std::signbit(value)) return nullptr;
  const std::uint32_t tenths = TenthsToNearest(value);
  std::uint32_t whole = tenths / 10;  // at most 100000, where the limit is reached by rounding
  char* at = out;
  if (whole >= 1000) {
    int digits = 4;
    for (std::uint32_t rest = whole; rest >= 10000; rest /= 10) ++digits;
    at += digits;
    for (char* digit = at; digit != out; whole /= 10) *--digit = static_cast<char>('0' + whole % 10);
  } else {
    // A picture's coordinates: up to three digits, two at a time.
    if (whole >= 100) {
      *at++ = static_cast<char>('0' + whole / 100);
      whole %= 100;
      std::memcpy(at, kPairs + static_cast<std::size_t>(whole) * 2, 2);
      at += 2;
    } else if (whole >= 10) {
      std::memcpy(at, kPairs + static_cast<std::size_t>(whole) * 2, 2);
      at += 2;
    } else {
      *at++ = static_cast<char>('0' + whole);
    }
  }
  at[0] = '.';
  at[1] = static_cast<char>('0' + tenths % 10);
  return at + 2;
}

}  // namespace Levelview
