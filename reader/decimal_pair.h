// Two decimal fields converted at once with SSE2, for the common shape of
// the values in a sight record: right-aligned, unsigned, at most eight
// characters after the leading spaces.
#ifndef TOLVAREN_READER_DECIMAL_PAIR_H
#define TOLVAREN_READER_DECIMAL_PAIR_H

#include <cfloat>
#include <cstdint>
#include <string_view>

#include "reader/eight_bytes.h"

#if (defined(__x86_64__) || defined(_M_X64)) && FLT_EVAL_METHOD == 0
#include <emmintrin.h>
#define TOLVAREN_DECIMAL_PAIR_SSE2 1
#endif

namespace Reader {
namespace DecimalPairDetail {

// By the one-bit mask of a decimal mark's place in an eight-character
// window: the bytes up to and including the mark, and the power of ten the
// digits after it make. Other masks (no mark: 0) leave everything in place.
struct MarkTables {
  std::uint64_t upToMark[256];
  double divisor[256];
  constexpr MarkTables() : upToMark(), divisor() {
    for (int mask = 0; mask < 256; ++mask) divisor[mask] = 1.0;
    double power = 1.0;
    for (int place = 7; place >= 0; --place) {
      upToMark[1 << place] = place == 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (place + 1))) - 1;
      divisor[1 << place] = power;
      power *= 10.0;
    }
  }
};
inline constexpr MarkTables kMarkTables{};

// True when the characters of `field` before its last eight are all spaces.
inline bool OnlySpacesBeforeWindow(std::string_view field) {
  if (field.size() == 8) return true;
  const std::uint64_t head = EightBytes::Load(field.data()) ^ EightBytes::Repeat(' ');
  return (head << (8 * (16 - field.size()))) == 0;
}

}  // namespace DecimalPairDetail

// Converts both fields, each read as ParseDecimal reads it, when both have
// the shape: 8 to 16 characters, of which all but the last eight are spaces,
// and the last eight are spaces, then digits with at most one decimal mark
// (point or comma) and nothing after. The value is then at most eight
// digits, a whole number below 2^53, divided by an exact power of ten: one
// IEEE operation that rounds once, as the C library does. Returns false,
// leaving both values alone, for any other fields (signs, exponents, other
// blanks, trailing characters), and where SSE2 is not available.
inline bool TryParseDecimalPair(std::string_view first, std::string_view second, double& firstValue,
                                double& secondValue) {
#if defined(TOLVAREN_DECIMAL_PAIR_SSE2)
  using namespace DecimalPairDetail;
  if (first.size() - 8 > 8 || second.size() - 8 > 8) return false;
  if (!OnlySpacesBeforeWindow(first) || !OnlySpacesBeforeWindow(second)) return false;

  // The two windows of eight characters: the first in bytes 0 to 7, the
  // second in bytes 8 to 15.
  const __m128i windows =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first.data() + first.size() - 8)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second.data() + second.size() - 8)));
  const __m128i isSpace = _mm_cmpeq_epi8(windows, _mm_set1_epi8(' '));
  // ',' and '.' differ only in the bit 0x02.
  const __m128i isMark = _mm_cmpeq_epi8(_mm_or_si128(windows, _mm_set1_epi8(0x02)), _mm_set1_epi8('.'));
  const __m128i isDigit =
      _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(windows, _mm_set1_epi8('0')), _mm_set1_epi8(9)), _mm_setzero_si128());
  const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
  const auto marks = static_cast<unsigned>(_mm_movemask_epi8(isMark));
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  if ((spaces | marks | digits) != 0xFFFF) return false;
  // Per window: the spaces only in front, one mark at most.
  const unsigned firstSpaces = spaces & 0xFF, secondSpaces = spaces >> 8;
  const unsigned firstMark = marks & 0xFF, secondMark = marks >> 8;
  if (((firstSpaces & (firstSpaces + 1)) | (secondSpaces & (secondSpaces + 1)) | (firstMark & (firstMark - 1)) |
       (secondMark & (secondMark - 1))) != 0) {
    return false;
  }

  // Spaces become '0' (0x20 | 0x10); the characters up to a mark move one
  // place on, which drops the mark, and the place they leave becomes '0'.
  __m128i number = _mm_or_si128(windows, _mm_and_si128(isSpace, _mm_set1_epi8(0x10)));
  const __m128i upToMark = _mm_set_epi64x(static_cast<long long>(kMarkTables.upToMark[secondMark]),
                                          static_cast<long long>(kMarkTables.upToMark[firstMark]));
  number =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(upToMark, _mm_slli_epi64(number, 8)), _mm_andnot_si128(upToMark, number)),
                   _mm_set1_epi8('0'));
  // Eight digits per window, the first the most significant: pairs, fours,
  // then eights, which fit in 32 bits.
  const __m128i values = _mm_sub_epi8(number, _mm_set1_epi8('0'));
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(values, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
  const __m128d result =
      _mm_div_pd(_mm_cvtepi32_pd(eights), _mm_set_pd(kMarkTables.divisor[secondMark], kMarkTables.divisor[firstMark]));
  _mm_storel_pd(&firstValue, result);
  _mm_storeh_pd(&secondValue, result);
  return true;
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
