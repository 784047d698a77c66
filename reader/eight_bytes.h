// Eight characters of a text at once, in one 64-bit word: byte i of the
// word is character i, so the first character is the lowest byte.
#ifndef TOLVAREN_READER_EIGHT_BYTES_H
#define TOLVAREN_READER_EIGHT_BYTES_H

#include <cstdint>
#include <cstring>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the reader reads eight characters as one little-endian word"
#endif

namespace Reader {
namespace EightBytes {

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The byte `c` in all eight places.
constexpr std::uint64_t Repeat(unsigned char c) { return kLowBits * c; }

inline std::uint64_t Load(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  return word;
}

// The high bit of every byte of `word` that is not zero, and no other bit.
// (No carry crosses a byte: the low seven bits plus 0x7F stay below 0x100.)
constexpr std::uint64_t NonZeroBytes(std::uint64_t word) {
  return (((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
}

// The high bit of every byte of `word` that is zero.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) { return NonZeroBytes(word) ^ kHighBits; }

// The high bit of every byte that equals `c`.
constexpr std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char c) { return ZeroBytes(word ^ Repeat(c)); }

// The index of the lowest set bit of `bits`, which is not 0.
inline unsigned LowestBit(std::uint64_t bits) {
#if defined(_MSC_VER)
  unsigned long index;
#if defined(_WIN64)
  _BitScanForward64(&index, bits);
#else
  if (!_BitScanForward(&index, static_cast<unsigned long>(bits))) {
    _BitScanForward(&index, static_cast<unsigned long>(bits >> 32));
    index += 32;
  }
#endif
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctzll(bits));
#endif
}

// The index of the highest set bit of `bits`, which is not 0.
inline unsigned HighestBit(std::uint64_t bits) {
#if defined(_MSC_VER)
  unsigned long index;
#if defined(_WIN64)
  _BitScanReverse64(&index, bits);
#else
  if (_BitScanReverse(&index, static_cast<unsigned long>(bits >> 32))) {
    index += 32;
  } else {
    _BitScanReverse(&index, static_cast<unsigned long>(bits));
  }
#endif
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(63 - __builtin_clzll(bits));
#endif
}

// Index of the highest (last) byte marked by its high bit; `marks` is not 0.
inline unsigned LastMarked(std::uint64_t marks) { return HighestBit(marks) / 8; }

}  // namespace EightBytes
}  // namespace Reader

#endif
