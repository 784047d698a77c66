#include "reader/decimal_pair.h"

#include <cstdint>

#include "reader/plain_decimal.h"

#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)

namespace Reader {
namespace DecimalPairDetail {

bool TryParseLeftAlignedWindows(const char* firstWindow, const char* secondWindow, double& firstValue,
                                double& secondValue) {
  return TryParseAlignedWindows<true>(firstWindow, secondWindow, firstValue, secondValue);
}

bool TryParseWindows(const char* firstWindow, const char* secondWindow, double& firstValue, double& secondValue) {
  // The two windows: the first in bytes 0 to 7, the second in bytes 8 to 15;
  // below, a mask's low byte is the first window's, its high byte the
  // second's.
  const __m128i windows = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(firstWindow)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(secondWindow)));
  const __m128i isDigit =
      _mm_cmpeq_epi8(_mm_max_epu8(windows, _mm_set1_epi8('0')), _mm_min_epu8(windows, _mm_set1_epi8('9')));
  // ',' and '.' differ only in the bit 0x02.
  const __m128i isMark = _mm_cmpeq_epi8(_mm_or_si128(windows, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(windows, _mm_set1_epi8(' '))));
  const auto minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(windows, _mm_set1_epi8('-'))));
  const auto marks = static_cast<unsigned>(_mm_movemask_epi8(isMark));
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));

  // Per window: the number's characters in one run, a minus only just before
  // it, one mark at most, at least one digit.
  const unsigned number = digits | marks;
  const unsigned firstRun = kWindowTables.run[number & 0xFF], secondRun = kWindowTables.run[number >> 8];
  const unsigned firstMark = marks & 0xFF, secondMark = marks >> 8;
  const unsigned runStarts = (firstRun & 0xFF) | (secondRun & 0xFF) << 8;
  if ((spaces | minus | number) != 0xFFFF || firstRun == 0 || secondRun == 0 ||
      (minus & ~((runStarts >> 1) & 0x7F7F)) != 0 || (firstMark & (firstMark - 1)) != 0 ||
      (secondMark & (secondMark - 1)) != 0 || (digits & 0xFF) == 0 || (digits >> 8) == 0) {
    return false;
  }
  // The place that ends the whole number: the mark, or the last digit.
  const unsigned firstEnd = firstMark != 0 ? firstMark : firstRun >> 8;
  const unsigned secondEnd = secondMark != 0 ? secondMark : secondRun >> 8;

  // Digit values, 0 for every other character; the bytes up to a mark move
  // one place on, which drops the mark.
  __m128i values = _mm_and_si128(isDigit, _mm_sub_epi8(windows, _mm_set1_epi8('0')));
  const __m128i upToMark = _mm_set_epi64x(static_cast<long long>(kWindowTables.upToMark[secondMark]),
                                          static_cast<long long>(kWindowTables.upToMark[firstMark]));
  values = _mm_or_si128(_mm_and_si128(upToMark, _mm_slli_epi64(values, 8)), _mm_andnot_si128(upToMark, values));
  // Eight digits per window, the first the most significant: pairs, fours,
  // then eights, which fit in 32 bits. Places after the number hold zeros,
  // which the divisor takes back.
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(values, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
  // The sign goes in before the division, so that a zero keeps its sign.
  const unsigned negative = ((minus & 0xFF) != 0 ? 1u : 0u) | ((minus >> 8) != 0 ? 2u : 0u);
  const __m128d numbers = _mm_xor_pd(_mm_cvtepi32_pd(eights), _mm_load_pd(kSigns[negative]));
  const __m128d result =
      _mm_div_pd(numbers, _mm_set_pd(kWindowTables.divisor[secondEnd], kWindowTables.divisor[firstEnd]));
  _mm_storel_pd(&firstValue, result);
  _mm_storeh_pd(&secondValue, result);
  return true;
}

namespace {

// What the two characters before a field's window hold.
struct Lead {
  std::uint64_t value;  // its digits as a number
  unsigned digits;      // how many digits
  bool negative;
  bool valid;
};

Lead ReadLead(const char* field) {
  const char first = field[0], second = field[1];
  const auto firstDigit = static_cast<unsigned char>(first - '0');
  const auto secondDigit = static_cast<unsigned char>(second - '0');
  if (secondDigit <= 9) {
    if (first == ' ') return {secondDigit, 1, false, true};
    if (first == '-') return {secondDigit, 1, true, true};
    if (firstDigit <= 9) return {firstDigit * 10u + secondDigit, 2, false, true};
  } else if (first == ' ') {
    if (second == ' ') return {0, 0, false, true};
    if (second == '-') return {0, 0, true, true};
  }
  return {0, 0, false, false};
}

// 10^k for the digits of a window: 10^8, or 10^7 when a mark is one of its
// eight characters.
constexpr std::uint64_t kWindowScale[2] = {100000000, 10000000};

}  // namespace

bool TryParseWideRightAligned(const char* firstField, const char* secondField, double& firstValue,
                              double& secondValue) {
  const Lead firstLead = ReadLead(firstField);
  if (!firstLead.valid) return false;
  const Lead secondLead = ReadLead(secondField);
  if (!secondLead.valid) return false;

  // The windows as in TryParseAlignedWindows.
  const __m128i windows = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(firstField + 2)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(secondField + 2)));
  const __m128i isSpace = _mm_cmpeq_epi8(windows, _mm_set1_epi8(' '));
  const __m128i isMark = _mm_cmpeq_epi8(_mm_or_si128(windows, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  const __m128i isDigit =
      _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(windows, _mm_set1_epi8('0')), _mm_set1_epi8(9)), _mm_setzero_si128());
  const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
  const auto marks = static_cast<unsigned>(_mm_movemask_epi8(isMark));
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  const unsigned firstSpaces = spaces & 0xFF, secondSpaces = spaces >> 8;
  const unsigned firstMark = marks & 0xFF, secondMark = marks >> 8;
  // After a digit or a minus the window is all number.
  const bool firstOpen = firstLead.digits == 0 && !firstLead.negative;
  const bool secondOpen = secondLead.digits == 0 && !secondLead.negative;
  if ((spaces | marks | digits) != 0xFFFF || (!firstOpen && firstSpaces != 0) || (!secondOpen && secondSpaces != 0) ||
      ((firstSpaces & (firstSpaces + 1)) | (secondSpaces & (secondSpaces + 1)) | (firstMark & (firstMark - 1)) |
       (secondMark & (secondMark - 1))) != 0) {
    return false;
  }

  __m128i number = _mm_or_si128(windows, _mm_and_si128(isSpace, _mm_set1_epi8(0x10)));
  const __m128i upToMark = _mm_set_epi64x(static_cast<long long>(kWindowTables.upToMark[secondMark]),
                                          static_cast<long long>(kWindowTables.upToMark[firstMark]));
  number =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(upToMark, _mm_slli_epi64(number, 8)), _mm_andnot_si128(upToMark, number)),
                   _mm_set1_epi8('0'));
  const __m128i values = _mm_sub_epi8(number, _mm_set1_epi8('0'));
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(values, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
  const auto firstWindowDigits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
  const auto secondWindowDigits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));

  // Up to ten digits: below 2^53, so exact as doubles; the one division
  // rounds once.
  const double firstMagnitude =
      PlainDecimalDetail::ExactDouble(firstLead.value * kWindowScale[firstMark != 0] + firstWindowDigits);
  const double secondMagnitude =
      PlainDecimalDetail::ExactDouble(secondLead.value * kWindowScale[secondMark != 0] + secondWindowDigits);
  firstValue = (firstLead.negative ? -firstMagnitude : firstMagnitude) / kWindowTables.divisor[firstMark];
  secondValue = (secondLead.negative ? -secondMagnitude : secondMagnitude) / kWindowTables.divisor[secondMark];
  return true;
}

}  // namespace DecimalPairDetail
}  // namespace Reader

#endif
