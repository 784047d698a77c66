/*
 * Builds the 64-bit masks of line feeds that Next() uses up from the lowest bit.
 */
#include "reader/line_feeds.h"

#if defined(TOLVAREN_HAVE_AVX2_CODE)
#include <immintrin.h>
#endif

namespace Reader {

#if defined(TOLVAREN_HAVE_AVX2_CODE)
// Reads 64 bytes unconditionally, so Marks first checks that many remain.
TOLVAREN_AVX2_FUNCTION std::uint64_t LineFeeds::MarksAvx2(const char* block) {
  const __m256i lf = _mm256_set1_epi8('\n');
  // A line feed at byte 31 makes the movemask int negative; widened without this cast, it would
  // set bits 32 to 63 too.
  const auto low = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), lf)));
  const auto high = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), lf)));
  return (std::uint64_t{high} << 32) | low;
}
#endif

std::uint64_t LineFeeds::TailMarks(const char* block, const char* end) {
  // The cap keeps the shift below 64; an empty text gives no marks.
  const std::ptrdiff_t count = end - block < kBlock ? end - block : kBlock;
  std::uint64_t marks = 0;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if (block[i] == '\n') marks |= std::uint64_t{1} << i;
  }
  return marks;
}

}  // namespace Reader
