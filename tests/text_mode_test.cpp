// Text-mode reading: what survives of a file's bytes.
#include "platform/text_mode.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
