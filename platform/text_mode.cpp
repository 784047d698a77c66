#include "platform/text_mode.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TOLVAREN_TEXT_MODE_SSE2 1
#endif

namespace Platform {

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
#if defined(TOLVAREN_TEXT_MODE_SSE2)
  // Sixteen places at a time, each compared with the byte after it; the
  // per-byte counters are added up before any of them can pass 255.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  constexpr std::ptrdiff_t kRounds = 255;
  while (end - p > 16) {
    const std::ptrdiff_t blocks = (end - p - 1) / 16;
    const char* const stop = p + 16 * (blocks < kRounds ? blocks : kRounds);
    __m128i counts = _mm_setzero_si128();
    for (; p != stop; p += 16) {
      const __m128i isCr = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), cr);
      const __m128i isLf = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), lf);
      counts = _mm_sub_epi8(counts, _mm_and_si128(isCr, isLf));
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
