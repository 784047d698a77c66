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

// What text mode makes of a whole file, byte by byte.
std::string ReferenceText(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

// Reads `bytes` the way the file reader does: each piece into one buffer,
// kGap bytes after the text so far, translated where it lies.
std::string TranslateInPieces(const std::string& bytes, const std::vector<std::size_t>& pieceSizes) {
  constexpr std::size_t kGap = Platform::TextModeTranslator::kGap;
  std::vector<char> buffer(bytes.size() + kGap + 1, '\x55');
  Platform::TextModeTranslator translator;
  std::size_t length = 0, read = 0;
  for (const std::size_t size : pieceSizes) {
    char* const piece = buffer.data() + length + kGap;
    bytes.copy(piece, size, read);
    read += size;
    length += translator.Translate(piece, size, buffer.data() + length);
  }
  length += translator.Finish(buffer.data() + length);
  return std::string(buffer.data(), length);
}

// Files of line ends, lone CRs and Ctrl-Z read in pieces of every size,
// so that a CR LF pair straddles pieces and blocks at every place.
TEST(TextMode, PiecesGiveTheTextOfTheWholeFile) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const std::size_t length = next() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t pick = next() % 100;
      bytes += pick < 10   ? '\r'
               : pick < 20 ? '\n'
               : pick < 21 ? '\x1A'
               : pick < 22 ? '\0'
                           : static_cast<char>('a' + pick % 26);
    }
    if (round % 3 == 0) bytes.erase(std::remove(bytes.begin(), bytes.end(), '\x1A'), bytes.end());
    std::vector<std::size_t> pieces;
    for (std::size_t left = bytes.size(); left > 0;) {
      const std::size_t size = std::min(left, round % 2 == 0 ? 1 + next() % 40 : 1 + next() % 3);
      pieces.push_back(size);
      left -= size;
    }
    if (round % 5 == 0) pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(pieces.size() / 2), 0);
    EXPECT_EQ(TranslateInPieces(bytes, pieces), ReferenceText(bytes)) << "round " << round;
  }
}

// A CR that ends a piece, at every place in a block of sixteen.
TEST(TextMode, CrAtTheEndOfAPiece) {
  for (std::size_t before = 0; before < 40; ++before) {
    for (const std::string after : {"\n", "\nabc", "abc", "\r\n", "\x1A\n", ""}) {
      const std::string first = std::string(before, 'x') + "\r";
      const std::string bytes = first + after;
      EXPECT_EQ(TranslateInPieces(bytes, {first.size(), after.size()}), ReferenceText(bytes))
          << before << " characters before the CR, then '" << after << "'";
    }
  }
}

// Long runs between CRs cross many blocks of the fast path.
TEST(TextMode, LongLinesInOnePiece) {
  std::string bytes;
  for (int i = 0; i < 300; ++i)
    bytes += std::string(static_cast<std::size_t>(i % 37), 'x') + (i % 4 == 0 ? "\r" : "\r\n");
  EXPECT_EQ(TranslateInPieces(bytes, {bytes.size()}), ReferenceText(bytes));
  EXPECT_EQ(TranslateInPieces(bytes, {bytes.size() / 3, bytes.size() - bytes.size() / 3}), ReferenceText(bytes));
}

}  // namespace
