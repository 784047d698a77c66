// The raw-line checks of levelview: which value fields, labels and fields
// cut from short lines it flags.
#include "tools/levelview/line_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Levelview::FieldOf;
using Levelview::IsKnownLabel;
using Levelview::IsPlainDecimal;

// A field may be padded with blanks, but a tab or a carriage return makes it fail. One decimal
// separator is accepted, point or comma, with digits on at least one side of it, and an exponent
// needs digits of its own.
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
  // The quotes around the field make blank and empty fields visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(IsPlainDecimal(c.field), c.plain) << '"' << c.field << '"';
}

TEST(LevelviewLineChecks, KnownLabels) {
  // Blanks around a label are ignored, while case counts and the one optional digit after BS, FS,
  // IS or FIX is 1 or 2.
  for (const char* label :
       {"BS", "BS1", "BS2", "FS", "FS1", "FS2", "IS", "IS1", "IS2", "FIX", "FIX1", "FIX2", "  FS1           "}) {
    EXPECT_TRUE(IsKnownLabel(label)) << label;
  }
  for (const char* label : {"", "  ", "bs", "BS3", "B S", "CHK", "\tBS", "FIX12"}) {
    EXPECT_FALSE(IsKnownLabel(label)) << label;
  }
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
  // A line that ends inside a field gives what is left: "63AB12" cut at 4 gives "12". A single
  // character left gives nothing, so nine digits cut at 8 give "" while ten give "90".
  for (const Case& c : cases) EXPECT_EQ(FieldOf(c.line, c.offset, c.count), c.field) << c.line;
}

TEST(LevelviewLineChecks, SightLineMessagesSayWhatWasRead) {
  Levelview::PointRecord point;
  point.valueA = 1.5;
  point.valueB = 0;
  std::vector<std::string> messages;
  // Name, reading, distance and no label (the line ends before column 29).
  const std::string line = std::string("63NMP1  ") + "      1.5m" + "         \x01";
  // The name fills 8 columns and the reading and distance 10 each, so the line is 28 long. The
  // messages come in column order.
  Levelview::CheckSightLine(line, point, messages);
  // Fatal, because the messages are indexed next.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "reading \"1.5m\" (columns 9 to 18) is not a plain decimal number; read as 1.5");
  EXPECT_EQ(messages[1], "distance \"\\x01\" (columns 19 to 28) is not a plain decimal number; read as 0");
  EXPECT_EQ(messages[2], "no label (columns 29 to 44): the sight has no kind");
}

}  // namespace
