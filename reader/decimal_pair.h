// Two decimal fields converted at once with SSE2, for the common shapes of
// the values in a sight record.
#ifndef TOLVAREN_READER_DECIMAL_PAIR_H
#define TOLVAREN_READER_DECIMAL_PAIR_H

#include <cfloat>
#include <cstdint>
#include <string_view>

#include "platform/vector_support.h"
#include "reader/eight_bytes.h"
#include "reader/plain_decimal.h"

// With wider intermediate precision one division may round twice.
#if defined(TOLVAREN_HAVE_SSE2) && FLT_EVAL_METHOD == 0
#include <emmintrin.h>
#define TOLVAREN_DECIMAL_PAIR_SSE2 1
#endif

// Inline into the sight handler, whatever its size.
#if defined(__GNUC__)
#define TOLVAREN_DECIMAL_PAIR_INLINE __attribute__((always_inline)) inline
#else
#define TOLVAREN_DECIMAL_PAIR_INLINE inline
#endif

namespace Reader {
namespace DecimalPairDetail {

// Tables by the one-bit mask of a place in an eight-character window:
// - upToMark: for a decimal mark there, the bytes up to and including it;
// - divisor: the power of ten the places after it make (10^(7 - place));
// and by any mask:
// - run: for one unbroken run of set bits, its lowest bit and, shifted up
//   by eight, its highest; 0 for anything else.
// Unused entries are 0: no bytes, and no divisor.
struct WindowTables {
  std::uint64_t upToMark[256];
  double divisor[256];
  std::uint16_t run[256];
  constexpr WindowTables() : upToMark(), divisor(), run() {
    divisor[0] = 1.0;  // no mark in a right-aligned window: nothing after the number
    double power = 1.0;
    for (int place = 7; place >= 0; --place) {
      upToMark[1 << place] = place == 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (place + 1))) - 1;
      divisor[1 << place] = power;
      power *= 10.0;
    }
    for (int low = 0; low < 8; ++low) {
      for (int high = low; high < 8; ++high) {
        const int mask = (1 << (high + 1)) - (1 << low);
        run[mask] = static_cast<std::uint16_t>((1 << low) | ((1 << high) << 8));
      }
    }
  }
};
inline constexpr WindowTables kWindowTables{};

// Signs to give the two values: none, the first, the second, both.
alignas(16) inline constexpr double kSigns[4][2] = {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}};

// The eight characters of a field (8 to 16 long) that hold its number: the
// last eight when all before them are spaces, else the first eight when all
// after them are; null when neither.
inline const char* NumberWindow(std::string_view field) {
  using namespace EightBytes;
  const std::size_t size = field.size();
  if (size == 8) return field.data();
  const unsigned outside = static_cast<unsigned>(8 * (16 - size));
  if (((Load(field.data()) ^ Repeat(' ')) << outside) == 0) return field.data() + size - 8;
  if (((Load(field.data() + size - 8) ^ Repeat(' ')) >> outside) == 0) return field.data();
  return nullptr;
}

// True when the characters of `field` (8 to 16 long) before its last eight
// are all spaces.
inline bool OnlySpacesBeforeWindow(std::string_view field) {
  if (field.size() == 8) return true;
  const std::uint64_t head = EightBytes::Load(field.data()) ^ EightBytes::Repeat(' ');
  return (head << (8 * (16 - field.size()))) == 0;
}

#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)
// Digit values (bytes 0 to 9, the first the most significant) of two
// windows of eight as whole numbers in the low two 32-bit lanes: pairs,
// fours, then eights, which fit in 32 bits.
TOLVAREN_DECIMAL_PAIR_INLINE __m128i EightDigitNumbers(__m128i values) {
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(values, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  return _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
}

// The bytes of each window up to its mark (a one-bit mask of its place, or
// 0 for none) moved one place on, over the mark; the place they leave keeps
// its byte.
TOLVAREN_DECIMAL_PAIR_INLINE __m128i DropMarks(__m128i bytes, unsigned firstMark, unsigned secondMark) {
  const __m128i upToMark = _mm_set_epi64x(static_cast<long long>(kWindowTables.upToMark[secondMark]),
                                          static_cast<long long>(kWindowTables.upToMark[firstMark]));
  return _mm_or_si128(_mm_and_si128(upToMark, _mm_slli_epi64(bytes, 8)), _mm_andnot_si128(upToMark, bytes));
}

// True when the characters of `field` (8 to 16 long) after its first eight
// are all spaces.
inline bool OnlySpacesAfterWindow(std::string_view field) {
  if (field.size() == 8) return true;
  const std::uint64_t tail = EightBytes::Load(field.data() + field.size() - 8) ^ EightBytes::Repeat(' ');
  return (tail >> (8 * (16 - field.size()))) == 0;
}

// Per window (the low or the high byte of each mask): true when `blank` is
// an unbroken run of bits from the bottom (a right-aligned number's leading
// spaces) or, for kLeftAligned, from the top (a left-aligned number's
// trailing spaces).
template <bool kLeftAligned>
inline bool BlanksInPlace(unsigned blank) {
  const unsigned first = blank & 0xFF, second = blank >> 8;
  if (kLeftAligned) return (((first ^ 0xFF) & ((first ^ 0xFF) + 1)) | ((second ^ 0xFF) & ((second ^ 0xFF) + 1))) == 0;
  return ((first & (first + 1)) | (second & (second + 1))) == 0;
}

// The common shapes, quickly: in each window, a number of digits with at
// most one mark that ends the window (right-aligned, after spaces) or starts
// it (left-aligned, before spaces). A right-aligned number may have a minus
// just before it. The rules of TryParseDecimalPair otherwise.
template <bool kLeftAligned>
TOLVAREN_DECIMAL_PAIR_INLINE bool TryParseAlignedWindows(const char* firstWindow, const char* secondWindow,
                                                         double& firstValue, double& secondValue) {
  // The two windows of eight characters: the first in bytes 0 to 7, the
  // second in bytes 8 to 15; a mask's low byte is the first window's.
  __m128i windows = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(firstWindow)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(secondWindow)));
  __m128i isBlank = _mm_cmpeq_epi8(windows, _mm_set1_epi8(' '));
  // ',' and '.' differ only in the bit 0x02.
  const __m128i isMark = _mm_cmpeq_epi8(_mm_or_si128(windows, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  const __m128i isDigit =
      _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(windows, _mm_set1_epi8('0')), _mm_set1_epi8(9)), _mm_setzero_si128());
  auto blank = static_cast<unsigned>(_mm_movemask_epi8(isBlank));
  const auto marks = static_cast<unsigned>(_mm_movemask_epi8(isMark));
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  unsigned negative = 0;
  if ((blank | marks | digits) != 0xFFFF) {
    // A right-aligned number may have a minus as the last of its leading
    // blanks, with a digit after it; it then counts as a space.
    if (kLeftAligned) return false;
    const __m128i isMinus = _mm_cmpeq_epi8(windows, _mm_set1_epi8('-'));
    const auto minus = static_cast<unsigned>(_mm_movemask_epi8(isMinus));
    if (minus == 0) return false;
    blank |= minus;
    const unsigned lastBlanks = ((((blank & 0xFF) + 1) >> 1) & 0xFF) | (((((blank >> 8) + 1) >> 1) & 0xFF) << 8);
    if ((minus & ~lastBlanks) != 0 || ((minus & 0xFF) != 0 && (digits & 0xFF) == 0) ||
        ((minus >> 8) != 0 && (digits >> 8) == 0) || (blank | marks | digits) != 0xFFFF) {
      return false;
    }
    negative = ((minus & 0xFF) != 0 ? 1u : 0u) | ((minus >> 8) != 0 ? 2u : 0u);
    windows = _mm_or_si128(_mm_andnot_si128(isMinus, windows), _mm_and_si128(isMinus, _mm_set1_epi8(' ')));
    isBlank = _mm_or_si128(isBlank, isMinus);
  }
  const unsigned firstMark = marks & 0xFF, secondMark = marks >> 8;
  if (!BlanksInPlace<kLeftAligned>(blank) || ((firstMark & (firstMark - 1)) | (secondMark & (secondMark - 1))) != 0) {
    return false;
  }

  // Blanks become '0' (0x20 | 0x10); the characters up to a mark move one
  // place on, which drops the mark, and the place they leave becomes '0'.
  const __m128i blanksAsZeros = _mm_or_si128(windows, _mm_and_si128(isBlank, _mm_set1_epi8(0x10)));
  const __m128i number = _mm_or_si128(DropMarks(blanksAsZeros, firstMark, secondMark), _mm_set1_epi8('0'));
  const __m128i eights = EightDigitNumbers(_mm_sub_epi8(number, _mm_set1_epi8('0')));
  // What ends the number: its mark, or its last digit, which for a
  // left-aligned number is the place before its trailing spaces (the zeros
  // they became are divided back out).
  unsigned firstEnd = firstMark, secondEnd = secondMark;
  if (kLeftAligned) {
    if (firstEnd == 0) firstEnd = (((blank & 0xFF) ^ 0xFF) + 1) >> 1;
    if (secondEnd == 0) secondEnd = (((blank >> 8) ^ 0xFF) + 1) >> 1;
  }
  // The sign goes in before the division, so that a zero keeps its sign.
  __m128d numbers = _mm_cvtepi32_pd(eights);
  if (negative != 0) numbers = _mm_xor_pd(numbers, _mm_load_pd(kSigns[negative]));
  const __m128d result =
      _mm_div_pd(numbers, _mm_set_pd(kWindowTables.divisor[secondEnd], kWindowTables.divisor[firstEnd]));
  _mm_storel_pd(&firstValue, result);
  _mm_storeh_pd(&secondValue, result);
  return true;
}

// Two fields of ten characters whose right-aligned numbers reach before
// their last eight: before those, a space and a digit, two digits, a space
// and a minus, or a minus and a digit; the last eight all digits with at
// most one mark. The digits, ten at most, make a whole number below 2^53,
// divided once by an exact power of ten. The rules of TryParseDecimalPair
// otherwise. It takes files whose values fill their fields;
// TryParseWideRightAligned takes a filled field next to a shorter number.
// Out of line: such long numbers are not the usual ones (inline, the
// registers it needs would slow the usual shapes down).
bool TryParseFilledFields(const char* firstField, const char* secondField, double& firstValue, double& secondValue);

// TryParseAlignedWindows for left-aligned numbers, out of line: they are
// not the usual ones.
bool TryParseLeftAlignedWindows(const char* firstWindow, const char* secondWindow, double& firstValue,
                                double& secondValue);

// Every shape TryParseDecimalPair takes, on the windows NumberWindow chose:
// either alignment, a minus anywhere before the number. Out of line: it runs
// only where the common shapes do not.
bool TryParseWindows(const char* firstWindow, const char* secondWindow, double& firstValue, double& secondValue);

// Two fields of ten characters with right-aligned numbers of up to ten
// characters: before the last eight, two spaces, a space and a digit, two
// digits, a space and a minus, or a minus and a digit; the last eight as in
// TryParseAlignedWindows, without spaces when a digit or a minus comes
// before them. Out of line: such long numbers are not the usual ones.
bool TryParseWideRightAligned(const char* firstField, const char* secondField, double& firstValue, double& secondValue);
#endif

}  // namespace DecimalPairDetail

// Converts both fields, each read as ParseDecimal reads it, when both have
// the common shapes of sight values: 8 to 16 characters, of which eight (the
// last or the first) hold the number and the rest are spaces; in those
// eight, spaces, an optional minus, then digits with at most one decimal
// mark (point or comma) and at least one digit, then spaces. Fields of ten
// characters may also hold right-aligned numbers of nine or ten. The digits
// make a whole number below 2^53 and the value is that number, signed,
// divided by an exact power of ten: one IEEE operation that rounds once, to
// the nearest double, as the C library does. Returns false, leaving both
// values alone, for any other fields (exponents, plus signs, other blanks,
// other characters), when doubles do not round to nearest, and where SSE2 is
// not available.
TOLVAREN_DECIMAL_PAIR_INLINE bool TryParseDecimalPair(std::string_view first, std::string_view second,
                                                      double& firstValue, double& secondValue) {
#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)
  using namespace DecimalPairDetail;
  if (first.size() - 8 > 8 || second.size() - 8 > 8 || !PlainDecimalDetail::RoundsToNearest()) return false;
  if (OnlySpacesBeforeWindow(first) && OnlySpacesBeforeWindow(second)) {
    if (TryParseAlignedWindows<false>(first.data() + first.size() - 8, second.data() + second.size() - 8, firstValue,
                                      secondValue)) {
      return true;
    }
  } else if (OnlySpacesAfterWindow(first) && OnlySpacesAfterWindow(second)) {
    if (TryParseLeftAlignedWindows(first.data(), second.data(), firstValue, secondValue)) return true;
  } else if (first.size() == 10 && second.size() == 10) {
    if (TryParseFilledFields(first.data(), second.data(), firstValue, secondValue) ||
        TryParseWideRightAligned(first.data(), second.data(), firstValue, secondValue)) {
      return true;
    }
  }
  const char* const firstWindow = NumberWindow(first);
  const char* const secondWindow = NumberWindow(second);
  return firstWindow != nullptr && secondWindow != nullptr &&
         TryParseWindows(firstWindow, secondWindow, firstValue, secondValue);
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
