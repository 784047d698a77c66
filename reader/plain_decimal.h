// Exact conversion of plain decimal numbers without the C library.
#ifndef TOLVAREN_READER_PLAIN_DECIMAL_H
#define TOLVAREN_READER_PLAIN_DECIMAL_H

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vector_support.h"

#if defined(TOLVAREN_HAVE_SSE2)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace Reader {
namespace PlainDecimalDetail {

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kLargestExactPower = 22;
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;
constexpr std::ptrdiff_t kMostSignificantDigits = 19;  // 10^19 - 1 fits in 64 bits
constexpr std::ptrdiff_t kMostExactDigits = 15;        // 10^15 - 1 fits in 53 bits
// Written exponents beyond this are never exact; capping keeps sums small.
constexpr std::int64_t kExponentCap = 100000;

// Space first: it is the blank that fields hold.
inline bool IsCBlank(char c) {
  if (c == ' ') return true;
  return static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}
inline bool IsDecimalMark(char c) { return c == '.' || c == ','; }

// Adds the digits from `p` on to `mantissa` (wrapping past 64 bits, which the
// caller rules out by counting); returns where the digits end.
inline const char* AccumulateDigits(const char* p, const char* end, std::uint64_t& mantissa) {
  std::uint64_t value = mantissa;
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned char>(*p - '0');
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  mantissa = value;
  return p;
}

// True when doubles round to nearest, the mode every program starts in. The
// fast conversions work only then; in any other mode the C library's
// conversion does the work and rounds the way the mode asks.
inline bool RoundsToNearest() {
#if defined(TOLVAREN_HAVE_SSE2)
  // Where doubles are computed with SSE2 (FLT_EVAL_METHOD 0, the only case
  // the fast conversions run in), the rounding control bits of MXCSR.
  return (_mm_getcsr() & 0x6000u) == 0;
#else
  return std::fegetround() == FE_TONEAREST;
#endif
}

// A whole number below 2^53 as a double, by the signed conversion: that one
// is a single exact instruction, where compilers may build the unsigned one
// from a subtraction, which gives -0.0 for 0 when rounding downwards.
inline double ExactDouble(std::uint64_t value) { return static_cast<double>(static_cast<std::int64_t>(value)); }

inline const char* SkipZeros(const char* p, const char* end) {
  while (p != end && *p == '0') ++p;
  return p;
}

}  // namespace PlainDecimalDetail

// Reads `text` the way ParseDecimal does (C library rules, with a comma
// accepted as the decimal mark) when doubles round to nearest and the
// result can be computed exactly with one IEEE operation: at most 19 significant digits whose value fits in
// 53 bits, scaled by a power of ten from 1e-22 to 1e22. Also settles texts
// without a number (+0.0) and every zero. Returns false, leaving `value`
// alone, for everything else: INF, NAN, hexadecimal forms, long digit
// strings and large exponents, which need the general conversion.
inline bool TryParsePlainDecimal(std::string_view text, double& value) {
  using namespace PlainDecimalDetail;
#if FLT_EVAL_METHOD != 0
  // With wider intermediate precision one operation may round twice.
  static_cast<void>(text);
  static_cast<void>(value);
  return false;
#else
  if (!RoundsToNearest()) return false;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && IsCBlank(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const numberStart = p;

  // The usual field: digits with at most one decimal mark, 15 digits at
  // most, so that they fit in 53 bits and the one division by an exact power
  // of ten rounds once, to the nearest double, as the C library does; a zero
  // keeps its sign. What follows the digits ends the number unless it could
  // carry it on: an exponent, or the x of a 0x form.
  {
    std::uint64_t mantissa = 0;
    p = AccumulateDigits(p, end, mantissa);
    std::ptrdiff_t digits = p - numberStart;
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && IsDecimalMark(*p)) {
      const char* const fractionStart = ++p;
      p = AccumulateDigits(p, end, mantissa);
      fractionDigits = p - fractionStart;
      digits += fractionDigits;
    }
    const bool ends = p == end || ((*p | 0x20) != 'e' && (*p | 0x20) != 'x');
    if (ends && digits > 0 && digits <= kMostExactDigits) {
      const double magnitude = ExactDouble(mantissa);
      value = (negative ? -magnitude : magnitude) / kExactPowersOfTen[fractionDigits];
      return true;
    }
  }

  // Everything else from the start of the number: leading zeros add
  // nothing; INF, NAN and 0x forms go to the general conversion ("00x1" is
  // plain: zero, ended by the x).
  p = SkipZeros(numberStart, end);
  if (p != end) {
    const char c = static_cast<char>(*p | 0x20);  // lower case for letters
    if (p == numberStart ? (c == 'i' || c == 'n') : (p == numberStart + 1 && c == 'x')) return false;
  }

  // The significant digits as one integer and the power of ten that scales it.
  std::uint64_t mantissa = 0;
  const char* const integerStart = p;
  p = AccumulateDigits(p, end, mantissa);
  std::ptrdiff_t significantDigits = p - integerStart;
  bool anyDigit = p != numberStart;
  std::int64_t exponent = 0;
  if (p != end && IsDecimalMark(*p)) {
    const char* const fractionStart = ++p;
    if (significantDigits == 0) p = SkipZeros(p, end);
    const char* const significantStart = p;
    p = AccumulateDigits(p, end, mantissa);
    significantDigits += p - significantStart;
    exponent = -static_cast<std::int64_t>(p - fractionStart);
    anyDigit = anyDigit || p != fractionStart;
  }
  if (!anyDigit) {
    value = 0.0;  // no number at all
    return true;
  }
  if (significantDigits > kMostSignificantDigits) return false;

  // An exponent needs at least one digit; "1e" and "1e+" end before the e.
  if (p != end && (*p | 0x20) == 'e') {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (q != end && (*q == '+' || *q == '-')) {
      negativeExponent = *q == '-';
      ++q;
    }
    std::int64_t written = 0;
    for (; q != end && *q >= '0' && *q <= '9'; ++q) {
      if (written < kExponentCap) written = written * 10 + (*q - '0');
    }
    exponent += negativeExponent ? -written : written;
  }

  if (mantissa == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (mantissa > kLargestExactInteger || exponent < -kLargestExactPower || exponent > kLargestExactPower) return false;
  // One operation on exact operands, as above.
  const double magnitude = ExactDouble(mantissa);
  const double digits = negative ? -magnitude : magnitude;
  value = exponent < 0 ? digits / kExactPowersOfTen[-exponent] : digits * kExactPowersOfTen[exponent];
  return true;
#endif
}

}  // namespace Reader

#endif
