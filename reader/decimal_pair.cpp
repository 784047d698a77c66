#include "reader/decimal_pair.h"

#include <cstdint>

#include "reader/plain_decimal.h"

#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)

namespace Reader {
namespace DecimalPairDetail {

namespace {

// Tables for ten-character fields whose numbers reach before their last
// eight characters, by a character in place 0 or 1 of such a field:
// - headValue: its digit as what it adds to the whole number of ten digits
//   (10^9 or 10^8 times it), 0 for anything else;
// - headCode: a code of what it is, chosen so that the four codes of a pair
//   of fields add up to a distinct index of headVerdict;
// and, by the lowest bit of a mark in a window (0 for none):
// - afterMark: the bytes from the mark on, which move one place to the
//   front to drop it (the last place becomes a 0);
// - markDivisor: the power of ten that the digits after the mark make,
//   with the 0 the move adds: 10^(8 - place); 1 without a mark.
struct FilledFieldTables {
  // Codes per place: space 0, minus 1, digit 2, other 3 in place 0; digit
  // 0, minus 4, other 8 in place 1; the second field's codes times 12.
  static constexpr int kFieldCodes = 12;
  // headVerdict: the signs to give (bit 0 the first value, bit 1 the
  // second) or kRejected.
  static constexpr std::uint8_t kRejected = 0x80;
  double headValue[2][256];
  std::uint8_t headCode[2][2][256];
  std::uint8_t headVerdict[kFieldCodes * kFieldCodes];
  std::uint64_t afterMark[256];
  double markDivisor[256];
  constexpr FilledFieldTables() : headValue(), headCode(), headVerdict(), afterMark(), markDivisor() {
    for (int c = 0; c < 256; ++c) {
      const bool digit = c >= '0' && c <= '9';
      const int place0 = c == ' ' ? 0 : c == '-' ? 1 : digit ? 2 : 3;
      const int place1 = digit ? 0 : c == '-' ? 4 : 8;
      for (int field = 0; field < 2; ++field) {
        const int scale = field == 0 ? 1 : kFieldCodes;
        headCode[field][0][c] = static_cast<std::uint8_t>(place0 * scale);
        headCode[field][1][c] = static_cast<std::uint8_t>(place1 * scale);
      }
      headValue[0][c] = digit ? (c - '0') * 1e9 : 0.0;
      headValue[1][c] = digit ? (c - '0') * 1e8 : 0.0;
    }
    // Per field: " d" (0), "-d" (1), "dd" (2), " -" (4); the rest rejects.
    std::uint8_t fieldSign[kFieldCodes] = {};
    for (int code = 0; code < kFieldCodes; ++code) fieldSign[code] = kRejected;
    fieldSign[0] = 0;
    fieldSign[1] = 1;
    fieldSign[2] = 0;
    fieldSign[4] = 1;
    for (int first = 0; first < kFieldCodes; ++first) {
      for (int second = 0; second < kFieldCodes; ++second) {
        const bool rejected = fieldSign[first] == kRejected || fieldSign[second] == kRejected;
        headVerdict[first + kFieldCodes * second] =
            rejected ? kRejected : static_cast<std::uint8_t>(fieldSign[first] | (fieldSign[second] << 1));
      }
    }
    markDivisor[0] = 1.0;
    double power = 10.0;
    for (int place = 7; place >= 0; --place) {
      afterMark[1 << place] = ~std::uint64_t{0} << (8 * place);
      markDivisor[1 << place] = power;
      power *= 10.0;
    }
  }
};
constexpr FilledFieldTables kFilledFieldTables{};

}  // namespace

bool TryParseFilledFields(const char* firstField, const char* secondField, double& firstValue, double& secondValue) {
  const FilledFieldTables& tables = kFilledFieldTables;
  // Per field, what its two leading characters add to the whole number,
  // and their codes.
  const auto first0 = static_cast<unsigned char>(firstField[0]), first1 = static_cast<unsigned char>(firstField[1]);
  const double firstHead = tables.headValue[0][first0] + tables.headValue[1][first1];
  unsigned codes = tables.headCode[0][0][first0] + tables.headCode[0][1][first1];
  const auto second0 = static_cast<unsigned char>(secondField[0]), second1 = static_cast<unsigned char>(secondField[1]);
  const double secondHead = tables.headValue[0][second0] + tables.headValue[1][second1];
  codes += tables.headCode[1][0][second0] + tables.headCode[1][1][second1];
  const unsigned verdict = tables.headVerdict[codes];
  if ((verdict & FilledFieldTables::kRejected) != 0) return false;

  // The last eight characters: the first field's in bytes 0 to 7, the
  // second's in bytes 8 to 15; a mask's low byte is the first field's.
  const __m128i windows = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(firstField + 2)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(secondField + 2)));
  // ',' and '.' differ only in the bit 0x02.
  const __m128i isMark = _mm_cmpeq_epi8(_mm_or_si128(windows, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  __m128i values = _mm_sub_epi8(windows, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_subs_epu8(values, _mm_set1_epi8(9)), _mm_setzero_si128());
  const auto marks = static_cast<unsigned>(_mm_movemask_epi8(isMark));
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  // At most one mark per window: clearing the lowest bit of each byte of
  // the mask leaves nothing (a borrow out of an empty low byte changes only
  // the high byte, which the first term does not look at).
  if ((marks | digits) != 0xFFFF || (((marks & (marks - 1)) & 0xFF) | ((marks & (marks - 0x100)) & 0xFF00)) != 0) {
    return false;
  }
  const unsigned firstMark = marks & 0xFF, secondMark = marks >> 8;

  // The digits after a mark move one place to the front, over it; the last
  // place becomes 0.
  const __m128i afterMark = _mm_set_epi64x(static_cast<long long>(tables.afterMark[secondMark]),
                                           static_cast<long long>(tables.afterMark[firstMark]));
  values = _mm_or_si128(_mm_and_si128(afterMark, _mm_srli_epi64(values, 8)), _mm_andnot_si128(afterMark, values));
  const __m128i eights = EightDigitNumbers(values);
  // Whole numbers below 10^10, so every sum is exact; the sign goes in
  // before the division, so that a zero keeps its sign.
  const __m128d numbers =
      _mm_xor_pd(_mm_add_pd(_mm_cvtepi32_pd(eights), _mm_set_pd(secondHead, firstHead)), _mm_load_pd(kSigns[verdict]));
  const __m128d result = _mm_div_pd(numbers, _mm_set_pd(tables.markDivisor[secondMark], tables.markDivisor[firstMark]));
  _mm_storel_pd(&firstValue, result);
  _mm_storeh_pd(&secondValue, result);
  return true;
}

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
  const __m128i values = _mm_and_si128(isDigit, _mm_sub_epi8(windows, _mm_set1_epi8('0')));
  // Places after the number hold zeros, which the divisor takes back.
  const __m128i eights = EightDigitNumbers(DropMarks(values, firstMark, secondMark));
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

  const __m128i spacesAsZeros = _mm_or_si128(windows, _mm_and_si128(isSpace, _mm_set1_epi8(0x10)));
  const __m128i number = _mm_or_si128(DropMarks(spacesAsZeros, firstMark, secondMark), _mm_set1_epi8('0'));
  const __m128i eights = EightDigitNumbers(_mm_sub_epi8(number, _mm_set1_epi8('0')));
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
