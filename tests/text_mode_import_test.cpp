// The import reads a file's bytes in text mode in place. Whatever the bytes,
// it must see what it would see in a file that holds their text with plain
// LF line ends: the same lines, progress, line numbers and records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/import_file.h"

namespace {

// Text mode: the bytes before the first Ctrl-Z, each CR LF pair as one LF.
std::string TextOf(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

TEST(TextModeImport, BytesImportAsTheirText) {
  std::uint64_t state = 2024;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(state >> 33);
  };
  const std::string pieces[] = {"\r",
                                "\n",
                                "\r\n",
                                "\r\r\n",
                                "63",
                                "63AB",
                                "61NM",
                                "   1.25",
                                "x",
                                "\x1A",
                                std::string(1, '\0'),
                                "63NMP001   1.43215    23.456BS              "};
  int compared = 0;
  for (int round = 0; round < 600; ++round) {
    std::string bytes;
    for (std::size_t count = next() % 40; count > 0; --count) bytes += pieces[next() % std::size(pieces)];
    const std::string text = TextOf(bytes);
    // A text that still holds CR LF (from CR CR LF) would be read again.
    if (text.find("\r\n") != std::string::npos) continue;
    ++compared;
    EXPECT_EQ(ImportBytes(bytes), ImportBytes(text)) << "round " << round;
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
