#include "platform/text_mode.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TOLVAREN_TEXT_MODE_SSE2 1
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#endif

namespace Platform {
namespace {

#if defined(TOLVAREN_TEXT_MODE_SSE2)
// Index of the lowest set bit; `bits` is not 0.
unsigned LowestBit(unsigned bits) {
#if defined(_MSC_VER)
  unsigned long index;
  _BitScanForward(&index, bits);
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctz(bits));
#endif
}
#endif

}  // namespace

std::size_t TextModeTranslator::Translate(const char* in, std::size_t size, char* out) {
  if (ended_) return 0;
  if (const void* eof = std::memchr(in, 0x1A, size)) {
    size = static_cast<std::size_t>(static_cast<const char*>(eof) - in);
    ended_ = true;
  }
  const char* const end = in + size;
  char* const start = out;
  if (heldCr_ && in != end) {
    heldCr_ = false;
    if (*in != '\n') *out++ = '\r';
  }

#if defined(TOLVAREN_TEXT_MODE_SSE2)
  // Sixteen bytes at a time: each block is stored whole, and where it holds
  // a CR the output stops there. A store never reaches bytes not yet read:
  // `out` stays at least kGap - 1 bytes behind `in` (a held CR may take one),
  // so it ends at most one byte into the block after, which is loaded
  // before the next store.
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - in >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    if (crs == 0) {
      in += 16;
      out += 16;
      continue;
    }
    const unsigned first = LowestBit(crs);
    in += first;
    out += first;
    if (in + 1 == end) break;  // the piece's last byte: held back below
    if (in[1] != '\n') ++out;  // a lone CR stays; it is stored already
    ++in;
  }
#endif

  for (; in != end; ++in) {
    if (*in == '\r') {
      if (in + 1 == end) {
        heldCr_ = true;
        break;
      }
      if (in[1] == '\n') continue;
    }
    *out++ = *in;
  }
  // A CR just before the Ctrl-Z is followed by no LF.
  if (ended_ && heldCr_) {
    heldCr_ = false;
    *out++ = '\r';
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t TextModeTranslator::Finish(char* out) {
  if (!heldCr_) return 0;
  heldCr_ = false;
  *out = '\r';
  return 1;
}

void ApplyTextMode(std::string& bytes) {
  std::string text(bytes.size(), '\0');
  TextModeTranslator translator;
  std::size_t length = translator.Translate(bytes.data(), bytes.size(), text.data());
  length += translator.Finish(text.data() + length);
  text.resize(length);
  bytes.swap(text);
}

}  // namespace Platform
