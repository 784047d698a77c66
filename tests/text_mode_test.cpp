// Text-mode reading: what survives of a file's bytes.
#include "platform/text_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(TextMode, LineEndsAndCtrlZ) {
  struct Case {
    std::string bytes, expected;
  };
  const Case cases[] = {
      {"a\r\nb", "a\nb"},
      {"a\r\n\r\nb\r\n", "a\n\nb\n"},
      {"\r", "\r"},
      {"a\rb", "a\rb"},
      {"\r\r\n", "\r\n"},
      {"\n\r", "\n\r"},
      {"\r\r", "\r\r"},
      {"a\x1A\r\nb", "a"},
      {"a\r\x1A\n", "a\r"},
      {"\x1A", ""},
      {"a\0\r\nb"s, "a\0\nb"s},
      {"\xE4\xFF\x80\r\n", "\xE4\xFF\x80\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.bytes;
    Platform::ApplyTextMode(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TextMode, ManyLinesKeepTheirOrder) {
  std::string bytes, expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = std::to_string(i) + (i % 7 == 0 ? "\r" : "");
    bytes += line + "\r\n";
    expected += line + "\n";
  }
  Platform::ApplyTextMode(bytes);
  EXPECT_EQ(bytes, expected);
}

// The CR LF pairs of a text, counted one place at a time.
std::size_t ReferencePairs(const std::string& bytes) {
  std::size_t pairs = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++pairs;
  }
  return pairs;
}

// Pairs at every place of the blocks of sixteen the count takes at once,
// across their edges, in texts of every length up to a few blocks and in
// texts long enough to fill the per-byte counters many times.
TEST(TextMode, CountsEveryCrLfPair) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int round = 0; round < 4000; ++round) {
    const std::size_t length = round < 3000 ? next() % 100 : next() % 20000;
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t pick = next() % 100;
      bytes += pick < 30 ? '\r' : pick < 60 ? '\n' : static_cast<char>(pick);
    }
    EXPECT_EQ(Platform::CountCrLfPairs(bytes), ReferencePairs(bytes)) << "round " << round;
  }
  const std::string allPairs = [] {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\r\n";
    return text;
  }();
  EXPECT_EQ(Platform::CountCrLfPairs(allPairs), 5000u);
  EXPECT_EQ(Platform::CountCrLfPairs(allPairs.substr(1)), 4999u);
}

TEST(TextMode, BytesEndAtTheFirstCtrlZ) {
  EXPECT_EQ(Platform::TextModeBytes("ab\r\n"), "ab\r\n");
  EXPECT_EQ(Platform::TextModeBytes("ab\x1A"
                                    "cd\x1A"),
            "ab");
  EXPECT_EQ(Platform::TextModeBytes("\x1A"), "");
  EXPECT_EQ(Platform::TextModeBytes(""), "");
}

}  // namespace
