#include "reader/line_feeds.h"

namespace Reader {

std::uint64_t LineFeeds::TailMarks(const char* block, const char* end) {
  const std::ptrdiff_t count = end - block < kBlock ? end - block : kBlock;
  std::uint64_t marks = 0;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if (block[i] == '\n') marks |= std::uint64_t{1} << i;
  }
  return marks;
}

}  // namespace Reader
