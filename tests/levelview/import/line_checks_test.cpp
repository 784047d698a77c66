// The raw-line checks of levelview: which value fields, labels and fields
// cut from short lines it flags.
#include "tools/levelview/import/line_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Levelview::FieldOf;
using Levelview::IsKnownLabel;
using Levelview::IsPlainDecimal;
using Levelview::IsPlainDecimalAt;

TEST(LevelviewLineChecks, PlainDecimals) {
  struct Case {
    std::string_view field;
    bool plain;
  };
  const Case cases[] = {
      {"    1.4235", true}, {"1,25", true},     {"-0", true},     {"+1.5", true},   {".5", true},     {"2.", true},
      {"1e21", true},       {"4.9E-324", true}, {"  12  ", true}, {"", false},      {"     ", false}, {"abc", false},
      {"1.5m", false},      {"1 5", false},     {"0x10", false},  {"1.2.3", false}, {"nan", false},   {"inf", false},
      {"1e", false},        {"-", false},       {".", false},     {"1,2,3", false}, {"\t1.5", false}, {"1.5\r", false},
      {"--1", false},       {"1e+", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainDecimal(c.field), c.plain) << '"' << c.field << '"';
}

// Every text of up to four bytes from `alphabet`, the empty one first.
std::vector<std::string> TextsOfUpToFour(std::string_view alphabet) {
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1, begin = 0; length <= 4; ++length) {
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (const char c : alphabet) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  return texts;
}

// Ten-byte value fields of every shape: each text of up to four bytes of
// `alphabet` at every place in a field of spaces.
std::vector<std::string> ValueFieldsOfEveryShape(std::string_view alphabet) {
  std::vector<std::string> fields;
  for (const std::string& run : TextsOfUpToFour(alphabet)) {
    for (std::size_t place = 0; place + run.size() <= 10; ++place) {
      std::string field(10, ' ');
      field.replace(place, run.size(), run);
      fields.push_back(field);
    }
  }
  return fields;
}

// A value field in columns 9 to 18 of a sight line, followed by `after`.
std::string LineWithValue(std::string_view field, std::string_view after) {
  return "63NMT001" + std::string(field) + std::string(after);
}

TEST(LevelviewLineChecks, ValueFieldsInLinesAsTheAutomatonSays) {
  // Whole fields with room after them in the line take the quick way for
  // their shape where they have it; a line that ends in or soon after the
  // field leaves them to the automaton. Both must say what it says.
  struct Case {
    std::string_view field;  // 10 bytes
    bool plain;
  };
  const Case cases[] = {
      {"   2.78380", true},     {"    30.205", true},  {"1.        ", true},
      {"        .5", true},     {"   +.5    ", true},  {"-0,25     ", true},
      {"      1e5 ", true},     {"  1.5E-3  ", true},  {"1234567890", true},
      {"    -     ", false},    {"    .     ", false}, {"   +.     ", false},
      {"   1 5    ", false},    {"   1.2.3  ", false}, {"   1,5,   ", false},
      {"  --1     ", false},    {"   1-     ", false}, {"   .-5    ", false},
      {"          ", false},    {"  1.5m    ", false}, {std::string_view("   \0 1.5  ", 10), false},
      {"  1.5\xB7    ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field));
    ASSERT_EQ(c.field.size(), 10u);
    ASSERT_EQ(IsPlainDecimal(c.field), c.plain);
    // Bytes after the field that would spoil it if they were part of it.
    for (std::string_view after : {"x         x", "5.5-e     ", "", "12345"}) {
      const std::string line = LineWithValue(c.field, after);
      EXPECT_EQ(IsPlainDecimalAt(line, 8, 10), c.plain) << "followed by \"" << after << '"';
    }
  }
}

TEST(LevelviewLineChecks, ValueFieldsOfEveryShapeAsTheAutomatonSays) {
  // Every run of up to four of these bytes, at every place in a field of
  // spaces, then fields cut short by the line's end: the check in the line
  // and the automaton on the field must agree.
  for (const std::string& field : ValueFieldsOfEveryShape(std::string_view("7-+.,eE x\0\x80\xB7", 12))) {
    for (std::size_t lineEnd = 8; lineEnd <= 8 + 10 + 8; lineEnd += 3) {
      const std::string line = LineWithValue(field, "-1.5e2    ").substr(0, lineEnd);
      const bool expected = IsPlainDecimal(FieldOf(line, 8, 10));
      ASSERT_EQ(IsPlainDecimalAt(line, 8, 10), expected) << '"' << line << '"';
    }
  }
}

TEST(LevelviewLineChecks, KnownLabels) {
  for (const char* label :
       {"BS", "BS1", "BS2", "FS", "FS1", "FS2", "IS", "IS1", "IS2", "FIX", "FIX1", "FIX2", "  FS1           "}) {
    EXPECT_TRUE(IsKnownLabel(label)) << label;
  }
  for (const char* label : {"", "  ", "bs", "BS3", "B S", "CHK", "\tBS", "FIX12"}) {
    EXPECT_FALSE(IsKnownLabel(label)) << label;
  }
}

TEST(LevelviewLineChecks, SightLabelsWithoutTheSpacesAroundThem) {
  // The label field (columns 29 to 44) of lines that go on past it and of
  // lines that end in it or before it.
  struct Case {
    std::string_view line;
    std::string_view label;
  };
  static constexpr char kNulsAround[] = "63NMT001   1.36840     5.613\0FS\0              ";
  const Case cases[] = {
      {"63NMT001   1.36840     5.613BS               ", "BS"},
      {"63NMT001   1.36840     5.613  FIX1          x", "FIX1"},
      {"63NMT001   1.36840     5.613                 ", ""},
      {"63NMT001   1.36840     5.613 B S  \xE9         ", "B S  \xE9"},
      {"63NMT001   1.36840     5.613ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"63NMT001   1.36840     5.613  IS2 ", "IS2"},
      {"63NMT001   1.36840     5.613      ", ""},
      {"63NMT001   1.36840     5.613", ""},
      {"63NMT001   1.36840", ""},
      {std::string_view(kNulsAround, sizeof kNulsAround - 1), std::string_view("\0FS\0", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(Levelview::SightLabel(c.line), c.label) << '"' << c.line << '"';
}

TEST(LevelviewLineChecks, FieldsAreCutAsThePluginCutsThem) {
  struct Case {
    std::string_view line;
    std::size_t offset;
    std::size_t count;
    std::string_view field;
  };
  const Case cases[] = {
      {"63A", 4, 4, ""},        {"63AB1234", 4, 4, "1234"},  {"63AB12", 4, 4, "12"},
      {"123456789", 8, 10, ""}, {"1234567890", 8, 10, "90"}, {"", 0, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldOf(c.line, c.offset, c.count), c.field) << c.line;
}

TEST(LevelviewLineChecks, SightLineMessagesSayWhatWasRead) {
  Levelview::PointRecord point;
  point.valueA = 1.5;
  point.valueB = 0;
  std::vector<std::string> messages;
  // Name, reading, distance and no label (the line ends before column 29).
  const std::string line = std::string("63NMP1  ") + "      1.5m" + "         \x01";
  Levelview::CheckSightValues(line, point, messages);
  Levelview::CheckSightLabel(Levelview::SightLabel(line), messages);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "reading \"1.5m\" (columns 9 to 18) is not a plain decimal number; read as 1.5");
  EXPECT_EQ(messages[1], "distance \"\\x01\" (columns 19 to 28) is not a plain decimal number; read as 0");
  EXPECT_EQ(messages[2], "no label (columns 29 to 44): the sight has no kind");
}

TEST(LevelviewLineChecks, SightValuesSayWhichFieldsCannotBeRead) {
  // The unreadable fields are those the messages name, the same that the
  // automaton refuses on its own.
  Levelview::PointRecord point;
  point.valueA = 1;
  point.valueB = 2;
  const std::string lines[] = {
      std::string("63NMT001") + "   2.78380" + "    30.205" + "BS",
      std::string("63NMT001") + "      1.5m" + "    30.205" + "BS",
      std::string("63NMT001") + "   2.78380" + "          " + "FS",
      std::string("63NMT001") + "          " + "       abc" + "IS",
      std::string("63NMT001") + "   2.7",
      std::string("63NMT"),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::vector<std::string> messages;
    const Levelview::UnreadableValues unreadable = Levelview::CheckSightValues(line, point, messages);
    EXPECT_EQ(unreadable.valueA, !IsPlainDecimalAt(line, 8, 10));
    EXPECT_EQ(unreadable.valueB, !IsPlainDecimalAt(line, 18, 10));
    EXPECT_EQ(messages.size(), (unreadable.valueA ? 1u : 0u) + (unreadable.valueB ? 1u : 0u));
  }
}

// The messages the checks themselves give for the sight record `line`.
std::vector<std::string> MessagesOfSightLine(std::string_view line) {
  Levelview::PointRecord point;
  point.valueA = 1;
  point.valueB = 2;
  std::vector<std::string> messages;
  Levelview::CheckSightValues(line, point, messages);
  Levelview::CheckSightLabel(Levelview::SightLabel(line), messages);
  return messages;
}

// A sight line with the reading, distance and label fields given as they
// stand in the line (10, 10 and up to 16 bytes), then `after`.
std::string SightLine(std::string_view reading, std::string_view distance, std::string_view label,
                      std::string_view after = "") {
  return "63NMT001" + std::string(reading) + std::string(distance) + std::string(label) + std::string(after);
}

TEST(LevelviewLineChecks, CommonSightLinesHaveNothingToSay) {
  // The shapes nearly every sight line has: plain fields, a known label at
  // its field's start, the line ending with the field or going on.
  struct Case {
    std::string line;
    std::string_view label;
  };
  const Case cases[] = {
      {SightLine("   2.78380", "    30.205", "BS              "), "BS"},
      {SightLine("   2.78380", "    30.205", "BS              ", "  \r"), "BS"},
      {SightLine("   1,36840", "     5,613", "FS1             "), "FS1"},
      {SightLine("1.5       ", "30.2      ", "FIX2            ", "x"), "FIX2"},
      {SightLine("     12345", "        30", "IS              "), "IS"},
      {SightLine("       12.", "        .5", "IS2             "), "IS2"},
      {SightLine("1234567890", "0.12345678", "FIX             "), "FIX"},
      {SightLine("  -2.78380", "   +30.205", "FS"), "FS"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(MessagesOfSightLine(c.line).empty()) << '"' << c.line << '"';
    EXPECT_EQ(Levelview::SightLabel(c.line), c.label) << '"' << c.line << '"';
  }
}

}  // namespace
