// Text-mode reading: what survives of a file's bytes.
#include "platform/text_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vector_support.h"

namespace {

using namespace std::string_literals;

// The text that text-mode reading makes of a file's bytes, one byte at a
// time: the reference the tests hold the import's in-place reading to.
void ApplyTextMode(std::string& bytes) {
  std::string_view data = bytes;
  if (const void* eof = std::memchr(data.data(), 0x1A, data.size())) {
    data = data.substr(0, static_cast<std::size_t>(static_cast<const char*>(eof) - data.data()));
  }
  std::string text;
  text.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
    text += data[i];
  }
  bytes.swap(text);
}

// The length of the text the import reads in place, which ends at the
// first NUL: the reference text's up to its first NUL.
void ExpectMeasuredLikeReference(const std::string& bytes, const std::string& text) {
  const Platform::TextExtent extent = Platform::MeasureText(bytes);
  const std::size_t nul = text.find('\0');
  EXPECT_EQ(extent.size - extent.crLfPairs, nul == std::string::npos ? text.size() : nul) << bytes.size() << " bytes";
}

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
    ApplyTextMode(text);
    EXPECT_EQ(text, c.expected);
    ExpectMeasuredLikeReference(c.bytes, text);
  }
}

TEST(TextMode, ManyLinesKeepTheirOrder) {
  std::string bytes, expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = std::to_string(i) + (i % 7 == 0 ? "\r" : "");
    bytes += line + "\r\n";
    expected += line + "\n";
  }
  std::string text = bytes;
  ApplyTextMode(text);
  EXPECT_EQ(text, expected);
  ExpectMeasuredLikeReference(bytes, text);
}

// The text's extent as the rules say, one place at a time.
Platform::TextExtent ReferenceExtent(const std::string& bytes) {
  std::size_t size = 0;
  while (size < bytes.size() && bytes[size] != '\0' && bytes[size] != '\x1A') ++size;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i + 1 < size; ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++pairs;
  }
  return {size, pairs};
}

// Both ways of measuring: with 32-byte vectors where the processor has them,
// and without.
void ExpectExtent(const std::string& bytes, const std::string& name) {
  const Platform::TextExtent want = ReferenceExtent(bytes);
  for (const bool useAvx2 : {false, Platform::HasAvx2()}) {
    const Platform::TextExtent got = Platform::MeasureText(bytes, useAvx2);
    EXPECT_EQ(got.size, want.size) << name << (useAvx2 ? ", AVX2" : "");
    EXPECT_EQ(got.crLfPairs, want.crLfPairs) << name << (useAvx2 ? ", AVX2" : "");
  }
}

// Pairs at every place of the blocks the vector loops take, across their
// edges and the edges of their rounds, in texts of every length up to a few
// blocks and in texts long enough to fill the per-byte counters many times;
// a NUL or Ctrl-Z now and then.
TEST(TextMode, MeasuresTextAndPairs) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = round < 2000 ? next() % 200 : next() % 40000;
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t pick = next() % 100;
      bytes += pick < 30 ? '\r' : pick < 60 ? '\n' : static_cast<char>('a' + pick % 26);
    }
    if (round % 3 == 1 && !bytes.empty()) bytes[next() % bytes.size()] = round % 2 == 0 ? '\0' : '\x1A';
    ExpectExtent(bytes, "round " + std::to_string(round));
  }
  std::string allPairs;
  for (int i = 0; i < 9000; ++i) allPairs += "\r\n";
  ExpectExtent(allPairs, "all pairs");
  ExpectExtent(allPairs.substr(1), "all pairs but the first CR");
  for (const std::size_t at : {0u, 1u, 63u, 64u, 65u, 4031u, 4032u, 8127u, 8128u, 8129u, 17999u}) {
    for (const char stop : {'\0', '\x1A'}) {
      std::string bytes = allPairs;
      bytes[at] = stop;
      ExpectExtent(bytes, "stop at " + std::to_string(at));
    }
  }
}

TEST(TextMode, TextEndsAtTheFirstCtrlZOrNul) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::size_t size, pairs;
  };
  const Case cases[] = {
      {"ab\r\n", 4, 1},
      {"ab\x1A"
       "cd\x1A",
       2, 0},
      {"\x1A", 0, 0},
      {"", 0, 0},
      {"a\r\n\0\r\n"s, 3, 1},
      {"a\r\x1A\n", 2, 0},
      {"a\r\0\n"s, 2, 0},
  };
  for (const Case& c : cases) {
    const Platform::TextExtent extent = Platform::MeasureText(c.bytes);
    EXPECT_EQ(extent.size, c.size);
    EXPECT_EQ(extent.crLfPairs, c.pairs);
  }
}

}  // namespace
