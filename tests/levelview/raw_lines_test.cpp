// The raw lines levelview reads beside the import: cut as the plug-in cuts
// them, with what lies after a Ctrl-Z or NUL counted.
#include "tools/levelview/raw_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_file.h"

namespace {

using Levelview::RawLines;

TEST(LevelviewRawLines, LinesAsThePluginCutsThem) {
  // CR LF and LF end lines; a lone CR stays in its line and is reported.
  const TempFolder folder;
  RawLines lines(folder.Write("lines.sdr", "A\r\nB\rC\n\nD\r\r\nE"));
  EXPECT_EQ(lines.Line(1), "A");
  EXPECT_EQ(lines.Line(2), "B\rC");
  EXPECT_EQ(lines.Line(4), "D\r");
  EXPECT_EQ(lines.Line(5), "E");
  EXPECT_EQ(lines.Line(6), "");
  EXPECT_EQ(lines.LinesWithLoneCarriageReturns(), (std::vector<std::int32_t>{2, 4}));
  const RawLines::Cut cut = lines.FinishLines();
  EXPECT_EQ(cut.bytesAfter, 0u);
}

TEST(LevelviewRawLines, LinesOfEveryLengthAndEnd) {
  // Lines of 0 to 40 bytes (past the 16 that are looked at at once), ended
  // by LF, CR LF or CR CR LF, some with a CR at one of several places, one
  // after the other in one file, and a last line without LF.
  struct Expected {
    std::string line;
    bool loneCr;
  };
  std::string text;
  std::vector<Expected> expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const std::string_view end : {"\n", "\r\n", "\r\r\n"}) {
      for (std::size_t crAt = 0; crAt <= length; crAt += (length / 3) + 1) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + (i % 26));
        if (crAt < length) line[crAt] = '\r';
        text += line + std::string(end);
        // The line without its LF and the CR just before it; any CR left
        // is a lone one.
        std::string kept = line + std::string(end.substr(0, end.size() - 1));
        if (!kept.empty() && kept.back() == '\r') kept.pop_back();
        expected.push_back({kept, kept.find('\r') != std::string::npos});
      }
    }
  }
  text += "last\r";
  expected.push_back({"last\r", true});
  const TempFolder folder;
  RawLines lines(folder.Write("lengths.sdr", text));
  std::vector<std::int32_t> loneCrLines;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto number = static_cast<std::int32_t>(i + 1);
    EXPECT_EQ(lines.Line(number), expected[i].line) << "line " << number;
    if (expected[i].loneCr) loneCrLines.push_back(number);
  }
  EXPECT_EQ(lines.Line(static_cast<std::int32_t>(expected.size() + 1)), "");
  EXPECT_EQ(lines.LinesWithLoneCarriageReturns(), loneCrLines);
}

TEST(LevelviewRawLines, WhatACutLeavesUnread) {
  struct Case {
    std::string text;
    char byte;
    std::int32_t line;
    bool atLineStart;
    std::uint64_t bytesNotRead;
    std::int32_t linesNotRead;
  };
  const Case cases[] = {
      {"A\nB\x1a", 0x1A, 2, false, 1, 0},  // a closing Ctrl-Z: nothing after it
      {"A\nB\n\x1a"
       "C\nD\n",
       0x1A, 3, true, 5, 2},                              // lines 3 and 4 not read
      {"A\nB", 0, 0, false, 0, 0},                        // no cut
      {std::string("A\nB\0C\nD", 7), 0, 2, false, 4, 1},  // the rest of line 2 and line 3
      {std::string("A\n\0\x1a", 4), 0, 2, true, 2, 1},    // the first of NUL and Ctrl-Z cuts
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    RawLines lines(folder.Write("cut.sdr", c.text));
    const RawLines::Cut cut = lines.FinishLines();
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cut.bytesNotRead, c.bytesNotRead);
    if (c.bytesNotRead == 0) continue;
    EXPECT_EQ(cut.byte, c.byte);
    EXPECT_EQ(cut.line, c.line);
    EXPECT_EQ(cut.atLineStart, c.atLineStart);
    EXPECT_EQ(cut.linesNotRead, c.linesNotRead);
  }
}

TEST(LevelviewRawLines, LongLinesKeepTheirStartAndBoundedMemory) {
  // Lines longer than the reading buffer: the start is kept, a lone CR far
  // inside is still found, and a CR LF across the buffer's end is a line end.
  const std::size_t block = std::size_t{1} << 20;
  std::string text = "63NM" + std::string(block * 2, 'x') + "\r\n";
  text += std::string(block - 1, 'y') + "\r\n";
  text += std::string(block + 10, 'z') + "\rz\nlast";
  const TempFolder folder;
  RawLines lines(folder.Write("long.sdr", text));
  EXPECT_EQ(lines.Line(1), "63NM" + std::string(RawLines::kKept - 4, 'x'));
  EXPECT_EQ(lines.Line(2), std::string(RawLines::kKept, 'y'));
  EXPECT_EQ(lines.Line(3).substr(0, 3), "zzz");
  EXPECT_EQ(lines.Line(4), "last");
  EXPECT_EQ(lines.LinesWithLoneCarriageReturns(), std::vector<std::int32_t>{3});
}

}  // namespace
