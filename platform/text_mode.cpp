#include "platform/text_mode.h"

#include <cstdint>
#include <cstring>

#include "platform/vector_support.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TOLVAREN_TEXT_MODE_SSE2 1
#endif
#if defined(TOLVAREN_HAVE_AVX2_CODE)
#include <immintrin.h>
#endif

namespace Platform {
namespace {

#if defined(TOLVAREN_HAVE_AVX2_CODE)
// The CR LF pairs that begin in [p, stop), sixty-four places a round, with
// 32-byte vectors; `stop` - `p` is a multiple of 64 and a byte after `stop`
// can be read.
TOLVAREN_AVX2_FUNCTION std::size_t CountPairsAvx2(const char* p, const char* const stop) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
#define TOLVAREN_PAIRS_AT(at)                                                                       \
  _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), cr), \
                   _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>((at) + 1)), lf))
  std::size_t pairs = 0;
  constexpr std::ptrdiff_t kBlock = 64, kRounds = 127;  // two pairs a round per byte counter
  while (p != stop) {
    const std::ptrdiff_t blocks = (stop - p) / kBlock;
    const char* const roundsEnd = p + kBlock * (blocks < kRounds ? blocks : kRounds);
    __m256i counts = _mm256_setzero_si256();
    for (; p != roundsEnd; p += kBlock) {
      counts = _mm256_sub_epi8(counts, _mm256_add_epi8(TOLVAREN_PAIRS_AT(p), TOLVAREN_PAIRS_AT(p + 32)));
    }
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    pairs += static_cast<std::size_t>(_mm_cvtsi128_si64(halves)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  }
#undef TOLVAREN_PAIRS_AT
  return pairs;
}
#endif

}  // namespace

std::string_view TextModeBytes(std::string_view bytes) {
  if (const void* eof = std::memchr(bytes.data(), 0x1A, bytes.size())) {
    return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(eof) - bytes.data()));
  }
  return bytes;
}

std::size_t CountCrLfPairs(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  std::size_t pairs = 0;
#if defined(TOLVAREN_HAVE_AVX2_CODE)
  if (HasAvx2() && end - p > 64) {
    const char* const stop = p + 64 * ((end - p - 1) / 64);
    pairs += CountPairsAvx2(p, stop);
    p = stop;
  }
#endif
#if defined(TOLVAREN_TEXT_MODE_SSE2)
  // Sixty-four places at a time, each compared with the byte after it. The
  // per-byte counters take at most four pairs a round and are added up
  // before any of them can pass 255.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  constexpr std::ptrdiff_t kBlock = 64, kRounds = 63;
  auto pairsAt = [&](const char* at) {
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), cr),
                         _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), lf));
  };
  while (end - p > kBlock) {
    const std::ptrdiff_t blocks = (end - p - 1) / kBlock;
    const char* const stop = p + kBlock * (blocks < kRounds ? blocks : kRounds);
    __m128i counts = _mm_setzero_si128();
    for (; p != stop; p += kBlock) {
      const __m128i first = _mm_add_epi8(pairsAt(p), pairsAt(p + 16));
      const __m128i second = _mm_add_epi8(pairsAt(p + 32), pairsAt(p + 48));
      counts = _mm_sub_epi8(counts, _mm_add_epi8(first, second));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    pairs += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; end - p >= 2; ++p) {
    if (p[0] == '\r' && p[1] == '\n') ++pairs;
  }
  return pairs;
}

void ApplyTextMode(std::string& bytes) {
  const std::string_view data = TextModeBytes(bytes);
  std::string text;
  text.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
    text += data[i];
  }
  bytes.swap(text);
}

}  // namespace Platform
