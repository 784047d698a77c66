#include "platform/text_mode.h"

#include <cstdint>
#include <cstring>

#include "platform/vector_support.h"

#if defined(TOLVAREN_HAVE_SSE2)
#include <emmintrin.h>
#endif
#if defined(TOLVAREN_HAVE_AVX2_CODE)
#include <immintrin.h>
#endif

namespace Platform {
namespace {

// The vector loops below take the bytes in rounds of blocks of 64. They
// count the CR LF pairs that begin in each block (each place compared with
// the byte after it, so one byte past the block is read) in per-byte
// counters, added up at the end of a round before any can pass 255, and
// they note whether the round holds a NUL or a Ctrl-Z. At the first round
// that does, they stop without counting it: the caller finds where the text
// ends and counts the rest up to there. They return where they stopped.
constexpr std::ptrdiff_t kBlock = 64;

#if defined(TOLVAREN_HAVE_SSE2)
// The two 64-bit sums that _mm_sad_epu8 leaves, added. Each is below 2^16
// here, so their low 32 bits are all of them (32-bit x86 has no 64-bit
// moves out of a vector).
inline std::size_t SumOfSums(__m128i sums) {
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8))));
}
#endif

#if defined(TOLVAREN_HAVE_AVX2_CODE)
TOLVAREN_AVX2_FUNCTION const char* CountPairsAvx2(const char* p, const char* const end, std::size_t& pairs) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrlZ = _mm256_set1_epi8(0x1A);
  const __m256i nul = _mm256_setzero_si256();
  constexpr std::ptrdiff_t kRounds = 127;  // two pairs a block per counter
  while (end - p > kBlock) {
    const std::ptrdiff_t blocks = (end - p - 1) / kBlock;
    const char* const roundEnd = p + kBlock * (blocks < kRounds ? blocks : kRounds);
    __m256i counts = _mm256_setzero_si256();
    __m256i stops = _mm256_setzero_si256();
    for (const char* at = p; at != roundEnd; at += kBlock) {
      const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
      const __m256i lowPairs =
          _mm256_and_si256(_mm256_cmpeq_epi8(low, cr),
                           _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), lf));
      const __m256i highPairs =
          _mm256_and_si256(_mm256_cmpeq_epi8(high, cr),
                           _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 33)), lf));
      counts = _mm256_sub_epi8(counts, _mm256_add_epi8(lowPairs, highPairs));
      stops = _mm256_or_si256(
          stops, _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(low, nul), _mm256_cmpeq_epi8(low, ctrlZ)),
                                 _mm256_or_si256(_mm256_cmpeq_epi8(high, nul), _mm256_cmpeq_epi8(high, ctrlZ))));
    }
    if (!_mm256_testz_si256(stops, stops)) break;
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    pairs += SumOfSums(_mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1)));
    p = roundEnd;
  }
  return p;
}
#endif

#if defined(TOLVAREN_HAVE_SSE2)
const char* CountPairsSse2(const char* p, const char* const end, std::size_t& pairs) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8(0x1A);
  const __m128i nul = _mm_setzero_si128();
  constexpr std::ptrdiff_t kRounds = 63;  // four pairs a block per counter
  while (end - p > kBlock) {
    const std::ptrdiff_t blocks = (end - p - 1) / kBlock;
    const char* const roundEnd = p + kBlock * (blocks < kRounds ? blocks : kRounds);
    __m128i counts = _mm_setzero_si128();
    __m128i stops = _mm_setzero_si128();
    for (const char* at = p; at != roundEnd; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      counts = _mm_sub_epi8(counts, _mm_and_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(next, lf)));
      stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, ctrlZ)));
    }
    if (_mm_movemask_epi8(stops) != 0) break;
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    pairs += SumOfSums(sums);
    p = roundEnd;
  }
  return p;
}
#endif

// The first NUL or Ctrl-Z in [p, end), or end.
const char* FirstStop(const char* p, const char* end) {
  const auto size = static_cast<std::size_t>(end - p);
  if (const void* nul = std::memchr(p, '\0', size)) end = static_cast<const char*>(nul);
  if (const void* ctrlZ = std::memchr(p, 0x1A, static_cast<std::size_t>(end - p))) {
    end = static_cast<const char*>(ctrlZ);
  }
  return end;
}

}  // namespace

TextExtent MeasureText(std::string_view bytes) { return MeasureText(bytes, HasAvx2()); }

TextExtent MeasureText(std::string_view bytes, bool useAvx2) {
  const char* const begin = bytes.data();
  const char* p = begin;
  const char* const end = begin + bytes.size();
  std::size_t pairs = 0;
#if defined(TOLVAREN_HAVE_AVX2_CODE)
  if (useAvx2) p = CountPairsAvx2(p, end, pairs);
#else
  static_cast<void>(useAvx2);
#endif
#if defined(TOLVAREN_HAVE_SSE2)
  p = CountPairsSse2(p, end, pairs);
#endif
  // The rest: where the text ends, and the pairs before it, a byte at a time.
  const char* const stop = FirstStop(p, end);
  for (; stop - p >= 2; ++p) {
    if (p[0] == '\r' && p[1] == '\n') ++pairs;
  }
  return {static_cast<std::size_t>(stop - begin), pairs};
}

}  // namespace Platform
