#include "tools/levelview/input/raw_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// levelview is built with GCC or Clang, which define __SSE2__ where SSE2
// may be used (always on x86-64). Code for AVX2 is compiled in beside it,
// function by function, and used where the processor runs it.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define LEVELVIEW_HAVE_AVX2_CODE 1
#include <immintrin.h>
#endif

namespace Levelview {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
static_assert(kBlock <= UINT32_MAX, "positions in the buffer are kept in 32 bits");

// Reads into `out`; 0 at the end of the file or on an error.
std::size_t ReadSome(int fd, char* out, std::size_t room) {
  for (;;) {
    const ssize_t count = ::read(fd, out, room);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return 0;
  }
}

// Line ends are found ahead of the lines asked for, 64 bytes at a time:
// one pass over a block finds all its LFs as a bit mask, and each LF then
// costs a count of trailing zeros. The same pass compares each byte with
// the next one to find any CR not followed by LF.
constexpr std::size_t kScanBlock = 64;

// The line ends of a block of 64 bytes.
struct BlockLineEnds {
  std::uint64_t lineFeeds = 0;      // bit i stands for byte i
  bool loneCarriageReturn = false;  // a CR followed by a byte other than LF
};

// The line ends of the 64 bytes at `block`, whose next byte must be
// readable too, with 16-byte vectors (SSE2), or byte by byte without them.
inline BlockLineEnds FindBlockLineEndsSse2(const char* block) {
  BlockLineEnds ends;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  __m128i loneCarriageReturns = _mm_setzero_si128();
  for (std::size_t part = 0; part < kScanBlock / 16; ++part) {
    const char* at = block + (part * 16);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i nextBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const auto lineFeeds = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
    ends.lineFeeds |= std::uint64_t{lineFeeds} << (part * 16);
    loneCarriageReturns = _mm_or_si128(loneCarriageReturns, _mm_andnot_si128(_mm_cmpeq_epi8(nextBytes, lineFeed),
                                                                             _mm_cmpeq_epi8(bytes, carriageReturn)));
  }
  ends.loneCarriageReturn = _mm_movemask_epi8(loneCarriageReturns) != 0;
#else
  for (std::size_t i = 0; i < kScanBlock; ++i) {
    ends.lineFeeds |= std::uint64_t{block[i] == '\n'} << i;
    ends.loneCarriageReturn = ends.loneCarriageReturn || (block[i] == '\r' && block[i + 1] != '\n');
  }
#endif
  return ends;
}

// Finds the LFs in the text `data`[from, end) block by block, as long as
// lines there end with LF or CR LF, and writes their positions to `found`,
// at most `room` of them; returns how many. It stops before the first block
// that holds a lone CR, or whose next byte lies past `end`: the general way
// takes the lines there. `find` gives the line ends of a block.
template <typename Find>
[[gnu::always_inline]] inline std::size_t FindLineFeeds(Find find, const char* data, std::size_t from, std::size_t end,
                                                        std::uint32_t* found, std::size_t room) {
  if (end - from <= kScanBlock || room < kScanBlock) return 0;
  const std::size_t lastBlock = end - kScanBlock - 1;  // the last one whose next byte is in the text
  const std::size_t lastCount = room - kScanBlock;     // room for all 64 bytes to be LFs
  std::size_t count = 0;
  for (std::size_t at = from; at <= lastBlock && count <= lastCount; at += kScanBlock) {
    const BlockLineEnds ends = find(data + at);
    if (ends.loneCarriageReturn) break;
    for (std::uint64_t lineFeeds = ends.lineFeeds; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
      found[count++] = static_cast<std::uint32_t>(at + static_cast<unsigned>(__builtin_ctzll(lineFeeds)));
    }
  }
  return count;
}

std::size_t FindLineFeedsSse2(const char* data, std::size_t from, std::size_t end, std::uint32_t* found,
                              std::size_t room) {
  return FindLineFeeds(FindBlockLineEndsSse2, data, from, end, found, room);
}

#if defined(LEVELVIEW_HAVE_AVX2_CODE)
// FindBlockLineEndsSse2 with 32-byte vectors, for processors that run AVX2.
__attribute__((target("avx2"))) inline BlockLineEnds FindBlockLineEndsAvx2(const char* block) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i carriageReturn = _mm256_set1_epi8('\r');
  BlockLineEnds ends;
  __m256i loneCarriageReturns = _mm256_setzero_si256();
  for (std::size_t part = 0; part < kScanBlock / 32; ++part) {
    const char* at = block + (part * 32);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i nextBytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const auto lineFeeds = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lineFeed)));
    ends.lineFeeds |= std::uint64_t{lineFeeds} << (part * 32);
    loneCarriageReturns = _mm256_or_si256(
        loneCarriageReturns,
        _mm256_andnot_si256(_mm256_cmpeq_epi8(nextBytes, lineFeed), _mm256_cmpeq_epi8(bytes, carriageReturn)));
  }
  ends.loneCarriageReturn = _mm256_testz_si256(loneCarriageReturns, loneCarriageReturns) == 0;
  return ends;
}

__attribute__((target("avx2"))) std::size_t FindLineFeedsAvx2(const char* data, std::size_t from, std::size_t end,
                                                              std::uint32_t* found, std::size_t room) {
  return FindLineFeeds(FindBlockLineEndsAvx2, data, from, end, found, room);
}
#endif

bool ProcessorRunsAvx2() {
#if defined(LEVELVIEW_HAVE_AVX2_CODE)
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

}  // namespace

RawLines::RawLines(const std::string& path, Vectors vectors)
    : buffer_(kBlock),
      avx2_(vectors == Vectors::kWidest && ProcessorRunsAvx2()),
      lineFeeds_(kLineFeedsAhead),
      nextLineFeed_(lineFeeds_.data()),
      lineFeedsEnd_(lineFeeds_.data()) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) fileEnded_ = true;
}

RawLines::~RawLines() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawLines::Fill() {
  if (cutFound_ || fileEnded_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) return false;
  const std::size_t count = ReadSome(fd_, buffer_.data() + end_, buffer_.size() - end_);
  if (count == 0) {
    fileEnded_ = true;
    return false;
  }
  // The first Ctrl-Z or NUL ends the text the plug-in reads.
  const char* fresh = buffer_.data() + end_;
  const void* ctrlZ = std::memchr(fresh, 0x1A, count);
  const void* nul = std::memchr(fresh, 0, count);
  const char* cut = nullptr;
  if (ctrlZ != nullptr && (nul == nullptr || ctrlZ < nul)) {
    cut = static_cast<const char*>(ctrlZ);
  } else if (nul != nullptr) {
    cut = static_cast<const char*>(nul);
  }
  readEnd_ = end_ + count;
  if (cut != nullptr) {
    cutFound_ = true;
    cutByte_ = *cut;
    cutInBuffer_ = static_cast<std::size_t>(cut - buffer_.data());
    end_ = cutInBuffer_;
  } else {
    end_ = readEnd_;
  }
  return true;
}

bool RawLines::ScanAhead() {
#if defined(LEVELVIEW_HAVE_AVX2_CODE)
  const auto findLineFeeds = avx2_ ? FindLineFeedsAvx2 : FindLineFeedsSse2;
#else
  const auto findLineFeeds = FindLineFeedsSse2;
#endif
  const std::size_t found = findLineFeeds(buffer_.data(), begin_, end_, lineFeeds_.data(), lineFeeds_.size());
  nextLineFeed_ = lineFeeds_.data();
  lineFeedsEnd_ = lineFeeds_.data() + found;
  return found != 0;
}

inline std::string_view RawLines::TakeScannedLine() {
  const std::size_t lineFeed = *nextLineFeed_++;
  const char* start = buffer_.data() + begin_;
  std::size_t length = lineFeed - begin_;
  if (length > 0 && start[length - 1] == '\r') --length;
  begin_ = lineFeed + 1;
  view_ = std::string_view(start, std::min(kKept, length));
  ++number_;
  return view_;
}

inline bool RawLines::NextScannedLine() {
  if (nextLineFeed_ == lineFeedsEnd_ && !ScanAhead()) return false;
  TakeScannedLine();
  return true;
}

bool RawLines::NextLineTheGeneralWay() {
  current_.clear();
  bool longLine = false;
  bool loneCr = false;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (lf == nullptr && Fill()) continue;
    if (lf == nullptr && end_ - begin_ == buffer_.size()) {
      // A line longer than the buffer: keep its start, look for lone CRs
      // in the rest, and keep the last byte, which may be a CR before LF.
      const std::size_t taken = end_ - begin_ - 1;
      if (!longLine) current_.assign(start, std::min(kKept, taken));
      longLine = true;
      loneCr = loneCr || std::memchr(start, '\r', taken) != nullptr;
      begin_ += taken;
      continue;
    }
    std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - start) : end_ - begin_;
    if (lf == nullptr && length == 0 && !longLine) {
      view_ = {};
      return false;
    }
    begin_ += length + (lf != nullptr ? 1 : 0);
    if (lf != nullptr && length > 0 && start[length - 1] == '\r') --length;
    loneCr = loneCr || std::memchr(start, '\r', length) != nullptr;
    if (!longLine) {
      view_ = std::string_view(start, std::min(kKept, length));
    } else {
      if (current_.size() < kKept) current_.append(start, std::min(kKept - current_.size(), length));
      view_ = current_;
    }
    ++number_;
    if (loneCr) loneCr_.push_back(number_);
    return true;
  }
}

std::string_view RawLines::Line(std::int32_t number) {
  // Mostly the next line is asked for, and its LF is found already: that
  // path makes no calls.
  if (number == number_ + 1 && nextLineFeed_ != lineFeedsEnd_) return TakeScannedLine();
  return LineTheLongWay(number);
}

std::string_view RawLines::LineTheLongWay(std::int32_t number) {
  while (!pastEnd_ && number_ < number) {
    if (!NextScannedLine() && !NextLineTheGeneralWay()) pastEnd_ = true;
  }
  return number_ == number ? view_ : std::string_view();
}

RawLines::Cut RawLines::FinishLines() {
  Cut result;
  while (!pastEnd_) pastEnd_ = !NextScannedLine() && !NextLineTheGeneralWay();
  if (!cutFound_) return result;
  // The cut line: the one the text ends in, or the next when the text
  // ended with a line feed.
  const bool atLineStart = cutInBuffer_ == 0 || buffer_[cutInBuffer_ - 1] == '\n';
  result.byte = cutByte_;
  result.line = atLineStart ? number_ + 1 : number_;
  result.atLineStart = atLineStart;
  // Count the bytes and line feeds from the cut to the end of the file.
  std::uint64_t bytes = 0;
  std::uint64_t lineFeeds = 0;
  char last = '\n';
  auto count = [&](const char* data, std::size_t size) {
    if (size == 0) return;
    bytes += size;
    const char* end = data + size;
    for (const char* at = data;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
      ++lineFeeds;
    }
    last = data[size - 1];
  };
  count(buffer_.data() + cutInBuffer_, readEnd_ - cutInBuffer_);
  while (fd_ >= 0) {
    const std::size_t got = ReadSome(fd_, buffer_.data(), buffer_.size());
    if (got == 0) break;
    count(buffer_.data(), got);
  }
  result.bytesNotRead = bytes;
  result.bytesAfter = bytes - 1;
  // Lines of the whole file, less the lines of the text.
  const std::uint64_t partial = last != '\n' ? 1 : 0;
  result.linesNotRead = static_cast<std::int32_t>(lineFeeds + partial - (atLineStart ? 0 : 1));
  return result;
}

}  // namespace Levelview
