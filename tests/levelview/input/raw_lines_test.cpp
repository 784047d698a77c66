// The raw lines levelview reads beside the import: cut as the plug-in cuts
// them, with what lies after a Ctrl-Z or NUL counted.
#include "tools/levelview/input/raw_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/support/temp_file.h"

namespace {

using Levelview::RawLines;

// The lines of `text` as the plug-in cuts them, worked out byte by byte:
// the text ends at the first Ctrl-Z or NUL, lines end at LF, a CR just
// before the LF is dropped, and any other CR is a lone one.
struct CutLines {
  std::vector<std::string> kept;          // the first kKept bytes of each line
  std::vector<std::int32_t> loneCrLines;  // numbers of the lines with a lone CR
};

CutLines CutByteByByte(std::string_view text) {
  text = text.substr(0, text.find_first_of(std::string_view("\0\x1a", 2)));
  CutLines result;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? lf : lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    result.kept.emplace_back(line.substr(0, RawLines::kKept));
    if (line.find('\r') != std::string_view::npos) {
      result.loneCrLines.push_back(static_cast<std::int32_t>(result.kept.size()));
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return result;
}

// Reads the file at `path`, which holds `text`, line by line and compares with CutByteByByte; `label` names the case in
// a failure.
void ExpectLinesCutByteByByte(const std::string& path, std::string_view text, const std::string& label) {
  const CutLines expected = CutByteByByte(text);
  RawLines lines(path);
  for (std::size_t i = 0; i < expected.kept.size(); ++i) {
    const auto number = static_cast<std::int32_t>(i + 1);
    const std::string_view line = lines.Line(number);
    if (line != expected.kept[i]) {
      ADD_FAILURE() << label << ", line " << number << ": \"" << line << "\" instead of \"" << expected.kept[i] << '"';
      return;
    }
  }
  EXPECT_EQ(lines.Line(static_cast<std::int32_t>(expected.kept.size() + 1)), "") << label;
  EXPECT_EQ(lines.LinesWithLoneCarriageReturns(), expected.loneCrLines) << label;
}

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
    std::uint64_t bytesNotRead;
    std::int32_t line;
    std::int32_t linesNotRead;
    char byte;
    bool atLineStart;
  };
  const Case cases[] = {
      {"A\nB\x1a", 1, 2, 0, 0x1A, false},  // a closing Ctrl-Z: nothing after it
      {"A\nB\n\x1a"
       "C\nD\n",
       5, 3, 2, 0x1A, true},                              // lines 3 and 4 not read
      {"A\nB", 0, 0, 0, 0, false},                        // no cut
      {std::string("A\nB\0C\nD", 7), 4, 2, 1, 0, false},  // the rest of line 2 and line 3
      {std::string("A\n\0\x1a", 4), 2, 2, 1, 0, true},    // the first of NUL and Ctrl-Z cuts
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

TEST(LevelviewRawLines, LineEndsAtEveryPlaceAfterTheFirstLine) {
  // Each case at 72 places: after a second line of 0 to 71 bytes, so that
  // its line ends fall on every place of a word or a vector of up to 64
  // bytes that a line-end search may read.
  struct Case {
    std::string name;
    std::string text;
  };
  // Lines after a case, 147 bytes of them.
  std::string more;
  std::string moreWithLf;
  for (int i = 0; i < 3; ++i) {
    more += std::string(47, 'm') + "\r\n";
    moreWithLf += std::string(47, 'm') + "\n";
  }
  const Case cases[] = {
      {"CR LF lines of 47 bytes", more + more},
      {"LF lines of 63, 64 and 65 bytes",
       std::string(63, 'b') + "\n" + std::string(64, 'c') + "\n" + std::string(65, 'd') + "\n" + more},
      {"CR LF lines of 62, 63 and 64 bytes",
       std::string(62, 'b') + "\r\n" + std::string(63, 'c') + "\r\n" + std::string(64, 'd') + "\r\n" + more},
      {"empty lines", "\n\r\n\n\r\n" + std::string(130, '\n') + more},
      {"a lone CR before a CR LF", "ab\r\r\ncd\r\n" + more},
      {"a lone CR after a CR LF", "ab\r\n\rcd\r\n" + more},
      {"lone CRs in a row", "\r\r\r\n\r\r\n" + more},
      {"a lone CR among LF lines", "ab\rcd\nef\n" + moreWithLf},
      {"a line of 200 bytes", std::string(200, 'e') + "\r\n" + more},
      {"a lone CR far into a line", std::string(100, 'g') + "\r" + std::string(100, 'g') + "\n" + more},
      {"a CR that ends the text", more + "ab\r\ncd\r"},
      {"no LF at the end of the text", more + "ab\r\ncd"},
      {"a Ctrl-Z in a line", "ab\r\ncd\x1a" + more},
      {"a NUL in a line", std::string("ab\r\nc\0d\r\n", 9) + more},
      {"a Ctrl-Z after a CR", "ab\r\x1a\n" + more},
      {"a Ctrl-Z after a CR LF", "ab\r\n\x1a" + more},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    for (std::size_t second = 0; second < 72; ++second) {
      const std::string text = "first\r\n" + std::string(second, 's') + "\r\n" + c.text;
      const std::string path = folder.Write("block.sdr", text);
      ExpectLinesCutByteByByte(path, text, c.name + " after a second line of " + std::to_string(second) + " bytes");
    }
  }
}

TEST(LevelviewRawLines, LineEndsAtTheEndOfTheReadingBuffer) {
  // The file is read 1 MiB at a time: a CR LF, an LF or a lone CR at
  // several places around that edge, after CR LF lines of 63 to 65 bytes.
  const std::size_t buffer = std::size_t{1} << 20;
  const TempFolder folder;
  for (std::size_t first = 63; first <= 65; ++first) {
    std::string lines = std::string(first - 2, 'p') + "\r\n";
    while (lines.size() < buffer - 200) lines += std::string(47, 'a') + "\r\n";
    for (std::size_t at = buffer - 3; at <= buffer + 2; ++at) {
      for (const std::string_view end : {"\r\n", "\n", "\r"}) {
        const std::string text = lines + std::string(at - lines.size(), 'f') + std::string(end) + "after\r\nlast\n";
        const std::string path = folder.Write("edge.sdr", text);
        ExpectLinesCutByteByByte(path, text,
                                 "a first line of " + std::to_string(first) + " bytes, a line end of " +
                                     std::to_string(end.size()) + " bytes at " + std::to_string(at));
      }
    }
  }
}

// Job (10) and note (13) records are kept as they pass, by their line, with
// the bytes from column 5 on; other records, and codes that only begin
// with 1, are not.
TEST(LevelviewRawLines, JobAndNoteRecordsAreKeptAsTheyPass) {
  const TempFolder folder;
  RawLines lines(folder.Write("notes.sdr",
                              "00NMSDR20 V04-05.02    03-Jun-24 07:48 113111\n"
                              "10NMRIVERSIDE LINE\r\n"
                              "13NMOperator  K ASPLUND\n"
                              "11NMno job\n"
                              "61NMBM40                   25.4170\n"
                              "13\n"
                              "13NMWeather  overcast\n"));
  EXPECT_EQ(lines.Line(5).substr(0, 4), "61NM");
  // Up to line 5: the job and the first note.
  ASSERT_EQ(lines.NotesPassed().size(), 2u);
  lines.FinishLines();
  const std::vector<RawLines::Note>& notes = lines.NotesPassed();
  ASSERT_EQ(notes.size(), 4u);
  const std::vector<std::tuple<std::int32_t, bool, std::string>> expected = {
      {2, true, "RIVERSIDE LINE"}, {3, false, "Operator  K ASPLUND"}, {6, false, ""}, {7, false, "Weather  overcast"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(notes[i].line, std::get<0>(expected[i])) << i;
    EXPECT_EQ(notes[i].job, std::get<1>(expected[i])) << i;
    EXPECT_EQ(notes[i].text, std::get<2>(expected[i])) << i;
  }
  EXPECT_EQ(lines.NotesLeftOut(), 0u);
}

// Memory stays bounded: past kMostNotes, notes are only counted.
TEST(LevelviewRawLines, NotesPastTheMostAreCounted) {
  const TempFolder folder;
  std::string text;
  for (std::size_t i = 0; i < RawLines::kMostNotes + 7; ++i) text += "13NMnote " + std::to_string(i) + "\n";
  RawLines lines(folder.Write("many-notes.sdr", text));
  lines.FinishLines();
  ASSERT_EQ(lines.NotesPassed().size(), RawLines::kMostNotes);
  EXPECT_EQ(lines.NotesPassed().back().text, "note " + std::to_string(RawLines::kMostNotes - 1));
  EXPECT_EQ(lines.NotesLeftOut(), 7u);
}

}  // namespace
