// The sink receives lengths, positions and line numbers as 32-bit signed
// values. Anything larger stops at 2147483647 instead of wrapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "reader/read_level_file.h"

namespace {

TEST(SizeLimits, ValuesForTheSinkStopAtInt32Max) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct ClampCase {
    std::size_t in;
    std::int32_t want;
  };
  std::vector<ClampCase> cases = {
      {0, 0},
      {1, 1},
      {2147483646u, 2147483646},
      {2147483647u, kMax},
      {2147483648u, kMax},
      {4294967295u, kMax},
      {std::numeric_limits<std::size_t>::max(), kMax},
  };
  if (std::numeric_limits<std::size_t>::max() > std::numeric_limits<std::uint32_t>::max()) {
    // 2^32 + 1: cut to 32 bits it would be 1.
    cases.push_back({static_cast<std::size_t>(std::numeric_limits<std::uint32_t>::max()) + 2, kMax});
  }
  for (const ClampCase& c : cases) {
    EXPECT_EQ(Reader::ClampToInt32(c.in), c.want) << c.in;
  }
}

}  // namespace
