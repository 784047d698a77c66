// Files no instrument writes but careless copies and broken transfers do:
// nothing but one kind of byte, a line of 50 MB, a flood of empty lines.
// Each must import completely, with the usual framing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/import_file.h"

namespace {

struct ExtremeCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

std::string Repeated(std::string_view text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

TEST(ExtremeFiles, OneKindOfByte) {
  constexpr std::size_t kSize = 1 << 20;
  const ExtremeCase cases[] = {
      {"only NULs", std::string(kSize, '\0'), Log({"BeginImport 0", "EndImport"})},
      {"only Ctrl-Z", std::string(kSize, '\x1A'), Log({"BeginImport 0", "EndImport"})},
      // Lone CRs stay: one line of CRs, whose code (blanks only) is 0.
      {"only CRs", std::string(kSize, '\r'),
       Log({"BeginImport 1048576", "ContinueImport", "SetProgress 0", "EndImport"})},
      // CR LF pairs: one empty line each.
      {"only CR LF pairs", Repeated("\r\n", 3),
       Log({"BeginImport 3", "ContinueImport", "SetProgress 0", "ContinueImport", "SetProgress 0", "ContinueImport",
            "SetProgress 0", "EndImport"})},
      {"only spaces", std::string(kSize, ' '),
       Log({"BeginImport 1048576", "ContinueImport", "SetProgress 0", "EndImport"})},
      {"only bytes 0xFF", std::string(kSize, '\xFF'),
       Log({"BeginImport 1048576", "ContinueImport", "SetProgress 0", "EndImport"})},
  };
  for (const ExtremeCase& c : cases) {
    EXPECT_EQ(ImportBytes(c.bytes), c.expected) << c.name;
  }
}

TEST(ExtremeFiles, LineOf50Megabytes) {
  constexpr std::size_t kFiller = 50u << 20;
  // A back sight whose line goes on far beyond its last field.
  const std::string sight = "63NMBM01   1.52340    25.120BS              ";
  const std::string file = sight + std::string(kFiller, 'x') + "\n";
  const std::string length = std::to_string(file.size());
  const std::string progress = std::to_string(file.size() - 1);
  EXPECT_EQ(ImportBytes(file),
            Log({("BeginImport " + length).c_str(), "ContinueImport", ("SetProgress " + progress).c_str(), "BeginPoint",
                 "SetPointName 'BM01'", "SetBlockNumber 0", "SetSightValueA 1.5234", "SetSightValueB 25.12",
                 "SetSightKind 1", "QuerySightKind -1", "MarkBackSightLine 1", "CommitPoint", "EndImport"}));
}

TEST(ExtremeFiles, TwoHundredThousandEmptyLines) {
  constexpr std::size_t kLines = 200000;
  std::string expected = "BeginImport 200000\n" + Repeated("ContinueImport\nSetProgress 0\n", kLines) + "EndImport\n";
  EXPECT_EQ(ImportBytes(std::string(kLines, '\n')), expected);
}

// Line numbers keep counting through empty lines.
TEST(ExtremeFiles, SightAfterTwoHundredThousandEmptyLines) {
  constexpr std::size_t kLines = 200000;
  RecordingSink sink;
  ImportBytes(std::string(kLines, '\n') + "63NMTP01   1.0       2.0       FS\n", sink);
  EXPECT_NE(sink.log.find("MarkForeSightLine 200001\n"), std::string::npos);
}

}  // namespace
