// The two values of a sight record converted together with 16-byte vectors
// (SSE2).
#ifndef TOLVAREN_READER_DECIMAL_PAIR_H
#define TOLVAREN_READER_DECIMAL_PAIR_H

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/vector_support.h"
#include "reader/plain_decimal.h"

// With wider intermediate precision one division may round twice.
#if defined(TOLVAREN_HAVE_SSE2) && FLT_EVAL_METHOD == 0
#include <emmintrin.h>
#define TOLVAREN_DECIMAL_PAIR_SSE2 1
#endif

// For the routines of every sight record, whatever their size.
#if defined(__GNUC__)
#define TOLVAREN_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define TOLVAREN_ALWAYS_INLINE inline
#endif

namespace Reader {
namespace DecimalPairDetail {

constexpr std::size_t kFieldWidth = 10;

#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)
constexpr std::uint16_t kTwoSpaces = 0x2020;

inline std::uint16_t LoadTwo(const char* text) {
  std::uint16_t two;
  std::memcpy(&two, text, sizeof two);
  return two;
}

// A field of ten is read as a window of eight characters and a lead of the
// two before it. The window is the last eight, but the first eight when the
// field starts with anything but spaces and ends with two spaces (a
// left-aligned number). A lead that is not two spaces starts a number that
// fills the window from its first character: two digits, a digit or a
// decimal mark after a space or a minus, a space and a minus, or a digit
// and a mark.
struct FieldLead {
  const char* window;
  bool present;
  bool hasMark;
  double number;   // its digits times 10^8, the place of the window's first digit
  double sign;     // -1 for a minus, else 1
  double divisor;  // with its mark, 10 to the number of digits after it; else 0
};

// False for any other lead.
TOLVAREN_ALWAYS_INLINE bool ReadLead(const char* field, FieldLead& lead) {
  lead = {field + 2, false, false, 0.0, 1.0, 0.0};  // none, which changes nothing
  if (LoadTwo(field) == kTwoSpaces) return true;
  if (LoadTwo(field + 8) == kTwoSpaces) {
    lead.window = field;
    return true;
  }
  const char first = field[0], second = field[1];
  const auto firstDigit = static_cast<unsigned char>(first - '0');
  const auto secondDigit = static_cast<unsigned char>(second - '0');
  lead.present = true;
  // ',' and '.' differ only in the bit 0x02.
  if (secondDigit <= 9) {
    lead.number = secondDigit * 1e8;
    if (firstDigit <= 9) {
      lead.number += firstDigit * 1e9;
    } else if (first == '-') {
      lead.sign = -1.0;
    } else if ((first | 0x02) == '.') {
      lead.hasMark = true;
      lead.divisor = 1e9;
    } else if (first != ' ') {
      return false;
    }
    return true;
  }
  if (second == '-') {
    lead.sign = -1.0;
    return first == ' ';
  }
  if ((second | 0x02) != '.') return false;
  lead.hasMark = true;
  lead.divisor = 1e8;
  if (firstDigit <= 9) {
    lead.number = firstDigit * 1e8;
  } else if (first == '-') {
    lead.sign = -1.0;
  } else if (first != ' ') {
    return false;
  }
  return true;
}

// Digit values of two windows of eight (bytes 0 to 7 and 8 to 15, the
// first the most significant) as whole numbers in the low two 32-bit lanes:
// pairs, fours, then eights, which fit in 32 bits.
TOLVAREN_ALWAYS_INLINE __m128i EightDigitNumbers(__m128i digits) {
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(digits, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  return _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
}

inline __m128i LoadEight(const char* text) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text)); }

// TryParseDecimalPair once the fields' windows and leads are known; with
// kLeads false, neither field has a lead.
template <bool kLeads>
TOLVAREN_ALWAYS_INLINE bool ConvertWindows(const FieldLead& firstLead, const FieldLead& secondLead, double& firstValue,
                                           double& secondValue) {
  // The first window in bytes 0 to 7, the second in bytes 8 to 15. Each
  // window is checked in its own 64-bit lane, in which byte i is bits 8i to
  // 8i + 7: what is 0xFF in a byte is set below.
  const __m128i windows = _mm_unpacklo_epi64(LoadEight(firstLead.window), LoadEight(secondLead.window));
  const __m128i values = _mm_sub_epi8(windows, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  // ',' and '.' differ only in the bit 0x02.
  const __m128i isMark = _mm_cmpeq_epi8(_mm_or_si128(windows, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  const __m128i isMinus = _mm_cmpeq_epi8(windows, _mm_set1_epi8('-'));
  const __m128i isSpace = _mm_cmpeq_epi8(windows, _mm_set1_epi8(' '));
  const __m128i isNumber = _mm_or_si128(_mm_or_si128(isDigit, isMark), isMinus);
  const __m128i ones = _mm_set1_epi8(-1), one = _mm_set1_epi64x(1);

  // Faults, which must all be 0: characters other than these; a number in
  // more than one run (adding its lowest bit to a run clears it); a minus
  // after a character of the number, or without a digit after it (or after
  // a mark after it); more than one mark.
  const __m128i lowest = _mm_and_si128(isNumber, _mm_sub_epi64(_mm_setzero_si128(), isNumber));
  const __m128i markBit = _mm_and_si128(isMark, _mm_set1_epi8(1));
  const __m128i belowMark = _mm_sub_epi64(markBit, one);
  const __m128i digitNext = _mm_or_si128(isDigit, _mm_and_si128(isMark, _mm_srli_epi64(isDigit, 8)));
  __m128i faults = _mm_andnot_si128(_mm_or_si128(isNumber, isSpace), ones);
  faults = _mm_or_si128(faults, _mm_and_si128(_mm_add_epi64(isNumber, lowest), isNumber));
  faults = _mm_or_si128(faults, _mm_and_si128(isMinus, _mm_slli_epi64(isNumber, 8)));
  faults = _mm_or_si128(faults, _mm_andnot_si128(_mm_srli_epi64(digitNext, 8), isMinus));
  faults = _mm_or_si128(faults, _mm_and_si128(markBit, belowMark));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) != 0xFFFF) return false;
  if constexpr (kLeads) {
    // After a lead the number starts its window and has no minus there,
    // nor a mark after a lead with one.
    const auto startsNumber = static_cast<unsigned>(_mm_movemask_epi8(isNumber)) & 0x0101u;
    const auto minus = static_cast<unsigned>(_mm_movemask_epi8(isMinus));
    const auto marks = static_cast<unsigned>(_mm_movemask_epi8(isMark));
    if (firstLead.present &&
        ((startsNumber & 0x01) == 0 || (minus & 0xFF) != 0 || (firstLead.hasMark && (marks & 0xFF) != 0))) {
      return false;
    }
    if (secondLead.present &&
        ((startsNumber & 0x100) == 0 || (minus >> 8) != 0 || (secondLead.hasMark && (marks >> 8) != 0))) {
      return false;
    }
  }
  // Other characters become 0, and the digits from a mark on move one place
  // to the front, over it (the last place becomes 0). Each window's eight
  // digits then make its number times 10 to the number of places after its
  // mark or, without one, of its spaces after the number.
  const __m128i fromMark = _mm_xor_si128(belowMark, ones);
  const __m128i digitValues = _mm_and_si128(isDigit, values);
  const __m128i number =
      _mm_or_si128(_mm_and_si128(fromMark, _mm_srli_epi64(digitValues, 8)), _mm_andnot_si128(fromMark, digitValues));
  const __m128i throughStart = _mm_sub_epi64(_mm_slli_epi64(lowest, 8), one);
  const __m128i placesOut = _mm_or_si128(fromMark, _mm_andnot_si128(throughStart, isSpace));
  const __m128i placeCounts = _mm_sad_epu8(_mm_and_si128(placesOut, _mm_set1_epi8(1)), _mm_setzero_si128());
  __m128d divisors = _mm_set_pd(PlainDecimalDetail::kExactPowersOfTen[_mm_extract_epi16(placeCounts, 4)],
                                PlainDecimalDetail::kExactPowersOfTen[_mm_cvtsi128_si32(placeCounts)]);

  __m128d numbers = _mm_cvtepi32_pd(EightDigitNumbers(number));
  // The sign bit of each window's double: 0x80 from its minus, if any,
  // summed into the top byte of its 64 bits. It goes in before the
  // division, so that a zero keeps its sign.
  __m128d signs = _mm_castsi128_pd(_mm_slli_epi64(
      _mm_sad_epu8(_mm_and_si128(isMinus, _mm_set1_epi8(static_cast<char>(0x80))), _mm_setzero_si128()), 56));
  if constexpr (kLeads) {
    // A lead's digits come before the window's eight (whole numbers below
    // 10^10, so the sum is exact); its minus makes the divisor negative,
    // which gives the negative quotient (and -0.0 for 0); its mark has all
    // the window's places after it.
    numbers = _mm_add_pd(numbers, _mm_set_pd(secondLead.number, firstLead.number));
    if (firstLead.divisor != 0.0) divisors = _mm_move_sd(divisors, _mm_set_sd(firstLead.divisor));
    if (secondLead.divisor != 0.0) divisors = _mm_unpacklo_pd(divisors, _mm_set_sd(secondLead.divisor));
    divisors = _mm_mul_pd(divisors, _mm_set_pd(secondLead.sign, firstLead.sign));
  }
  // Powers of ten up to 10^8: exact, so the one division rounds once.
  const __m128d result = _mm_div_pd(_mm_xor_pd(numbers, signs), divisors);
  _mm_storel_pd(&firstValue, result);
  _mm_storeh_pd(&secondValue, result);
  return true;
}

#endif

}  // namespace DecimalPairDetail

// Converts two fields, each as ParseDecimal reads it, when both are ten
// characters long and hold a plain number: spaces, an optional minus,
// digits with at most one decimal mark (point or comma) and at least one
// digit, spaces; within the last eight characters or the first eight, or
// filling the last nine or ten with any mark in the last eight. The digits,
// ten at most, make a whole number below 2^53, and the value is that
// number, signed, divided by an exact power of ten: one IEEE operation that
// rounds once, to the nearest double, as the C library does. Returns false,
// leaving both values alone, for any other fields (exponents, plus signs,
// other blanks, other characters), when doubles do not round to nearest,
// and where SSE2 is not available.
TOLVAREN_ALWAYS_INLINE bool TryParseDecimalPair(std::string_view first, std::string_view second, double& firstValue,
                                                double& secondValue) {
#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)
  using namespace DecimalPairDetail;
  FieldLead firstLead{};
  FieldLead secondLead{};
  if (first.size() != kFieldWidth || second.size() != kFieldWidth || !PlainDecimalDetail::RoundsToNearest() ||
      !ReadLead(first.data(), firstLead) || !ReadLead(second.data(), secondLead)) {
    return false;
  }

  if (firstLead.present || secondLead.present) {
    return ConvertWindows<true>(firstLead, secondLead, firstValue, secondValue);
  }
  return ConvertWindows<false>(firstLead, secondLead, firstValue, secondValue);
#else
  static_cast<void>(first);
  static_cast<void>(second);
  static_cast<void>(firstValue);
  static_cast<void>(secondValue);
  return false;
#endif
}

}  // namespace Reader

#endif
