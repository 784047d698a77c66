// The line feeds of a text, found in order sixty-four bytes at a time.
#ifndef TOLVAREN_READER_LINE_FEEDS_H
#define TOLVAREN_READER_LINE_FEEDS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vector_support.h"
#include "reader/eight_bytes.h"

#if defined(TOLVAREN_HAVE_SSE2)
#include <emmintrin.h>
#endif

namespace Reader {

class LineFeeds {
 public:
  explicit LineFeeds(std::string_view text)
      : block_(text.data()), end_(text.data() + text.size()), avx2_(Platform::HasAvx2()) {
    pending_ = Marks(block_);
  }

  // The next line feed, or null after the last one.
  const char* Next() {
    while (pending_ == 0) {
      if (end_ - block_ <= kBlock) return nullptr;
      block_ += kBlock;
      pending_ = Marks(block_);
    }
    const char* const lf = block_ + EightBytes::LowestBit(pending_);
    pending_ &= pending_ - 1;
    return lf;
  }

 private:
  static constexpr std::ptrdiff_t kBlock = 64;

  // One bit for each line feed of the block at `block`, bit i for byte i.
  std::uint64_t Marks(const char* block) const {
    const char* const end = end_;
#if defined(TOLVAREN_HAVE_AVX2_CODE)
    if (avx2_ && end - block >= kBlock) return MarksAvx2(block);
#endif
#if defined(TOLVAREN_HAVE_SSE2)
    if (end - block >= kBlock) {
      const __m128i lf = _mm_set1_epi8('\n');
      std::uint64_t marks = 0;
      for (int part = 3; part >= 0; --part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + std::ptrdiff_t{16} * part));
        marks = (marks << 16) | static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
      }
      return marks;
    }
#endif
    return TailMarks(block, end);
  }
  // The same, one byte at a time, for a block that may end early.
  static std::uint64_t TailMarks(const char* block, const char* end);
  // The same for a whole block, with 32-byte vectors.
  static std::uint64_t MarksAvx2(const char* block);

  const char* block_;
  const char* end_;
  bool avx2_;
  std::uint64_t pending_;  // line feeds of the block not given yet
};

}  // namespace Reader

#endif
