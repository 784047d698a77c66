// Known heights from --known options and control files, and their errors.
#include "levelling/known_heights.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Levelview {
namespace {

// ParseDecimal takes the whole string or nothing: a blank at either end, a decimal comma, a second
// sign, a bare sign or an empty text gives no value. Names of non-finite numbers are refused as
// well, and 1e999, too large for a double, gives nullopt and not infinity.
TEST(KnownHeights, DecimalsAreReadWithoutLocale) {
  struct Case {
    std::string text;
    std::optional<double> want;
  };
  const std::vector<Case> cases = {
      {"101.9480", 101.948}, {"-3", -3.0},          {"+0.5", 0.5},         {"1e2", 100.0},
      {"", std::nullopt},    {"1,5", std::nullopt}, {" 1", std::nullopt},  {"1 ", std::nullopt},
      {"+-1", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
      {"+", std::nullopt},
  };
  // Compared without a tolerance: the parsed number has to be the very double that the literal in
  // the table gives.
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.want) << "'" << c.text << "'";
}

// The options of a case go one after another into the same map. Naming a point again is accepted
// as long as the heights are equal as numbers, so 1 and 1.0 agree, while 1 and 2 are a conflict.
TEST(KnownHeights, KnownOptions) {
  struct Case {
    std::vector<std::string> options;
    std::string error;  // of the last option; empty: all accepted
    // What the map holds after the last option, also when that one failed: a refused option leaves
    // the entries before it as they were.
    KnownHeights want;
  };
  const std::vector<Case> cases = {
      {{"BM02=102.7843"}, "", {{"BM02", {102.7843, "--known"}}}},
      {{" BM02 = 102.7843 ", "BM01=5"}, "", {{"BM01", {5.0, "--known"}}, {"BM02", {102.7843, "--known"}}}},
      {{"BM02=1", "BM02=1.0"}, "", {{"BM02", {1.0, "--known"}}}},
      {{"BM02"}, "--known needs NAME=HEIGHT, not 'BM02'", {}},
      {{"=1.5"}, "--known =1.5: no point name", {}},
      {{"BM02=abc"}, "--known BM02=abc: 'abc' is not a height", {}},
      {{"BM02=1,5"}, "--known BM02=1,5: '1,5' is not a height", {}},
      {{"BM02=1", "BM02=2"},
       "--known BM02=2: BM02 is given twice: 1 (--known) and 2 (--known)",
       {{"BM02", {1.0, "--known"}}}},
  };
  for (const Case& c : cases) {
    KnownHeights known;
    std::string error;
    // Each pass overwrites the error, so the failure of an earlier option would show only in the
    // map compared below.
    for (const std::string& option : c.options) error = AddKnownOption(option, known);
    const std::string name = c.options.back();
    EXPECT_EQ(error, c.error) << name;
    // Equal sizes and every expected point present together rule out a surplus point. The ASSERT
    // on count ends the test before a missing name is looked up.
    ASSERT_EQ(known.size(), c.want.size()) << name;
    for (const auto& [point, height] : c.want) {
      ASSERT_EQ(known.count(point), 1u) << name << ": " << point;
      EXPECT_EQ(known.at(point).height, height.height) << name << ": " << point;
      EXPECT_EQ(known.at(point).source, height.source) << name << ": " << point;
    }
  }
}

TEST(KnownHeights, ControlFiles) {
  struct Case {
    std::string text;
    std::string error;
    KnownHeights want;
  };
  const std::vector<Case> cases = {
      {"name,height\nBM01,102.3450\r\nBM02, 102.7843\n\n\"BM 3\",5\n\"A\"\"B\" , -1\n",
       "",
       {{"BM01", {102.345, "c.csv line 2"}},
        {"BM02", {102.7843, "c.csv line 3"}},
        {"BM 3", {5.0, "c.csv line 5"}},
        {"A\"B", {-1.0, "c.csv line 6"}}}},
      {"BM01,1", "", {{"BM01", {1.0, "c.csv line 1"}}}},
      {"", "", {}},
      {"BM01\n", "c.csv:1: expected name,height but found 1 fields", {}},
      {"BM01,1,2,3\n", "c.csv:1: expected name,height but found 4 fields", {}},
      // levelview --heights-out: a standard deviation, which is not used.
      {"name,height,sd_mm\r\nBM01,1.5,2.30\r\nBM02,2,\r\n",
       "",
       {{"BM01", {1.5, "c.csv line 2"}}, {"BM02", {2.0, "c.csv line 3"}}}},
      {"BM01,1,x\n", "c.csv:1: 'x' is not a standard deviation in millimetres", {}},
      {"name,height,x\n", "c.csv:1: 'height' is not a height", {}},
      {"BM01,1\nBM02,x\n", "c.csv:2: 'x' is not a height", {{"BM01", {1.0, "c.csv line 1"}}}},
      {"BM01,1\n\"BM02,2\n",
       "c.csv:2: a quoted field is not closed where it should be",
       {{"BM01", {1.0, "c.csv line 1"}}}},
      {"\"BM01\"x,2\n", "c.csv:1: a quoted field is not closed where it should be", {}},
      {"BM01,1\nBM01,2\n",
       "c.csv:2: BM01 is given twice: 1 (c.csv line 1) and 2 (c.csv line 2)",
       {{"BM01", {1.0, "c.csv line 1"}}}},
      {"BM01,1\nname,height\n", "c.csv:2: 'height' is not a height", {{"BM01", {1.0, "c.csv line 1"}}}},
      {",1\n", "c.csv:1: no point name", {}},
      // A byte-order mark, as spreadsheet programs begin a CSV file with, is no part of the header.
      {"\xEF\xBB\xBFname,height\nBM01,1\n", "", {{"BM01", {1.0, "c.csv line 2"}}}},
      {"\xEF\xBB\xBF\"BM01\",1\n", "", {{"BM01", {1.0, "c.csv line 1"}}}},
  };
  for (const Case& c : cases) {
    KnownHeights known;
    EXPECT_EQ(AddControlFile("c.csv", c.text, known), c.error) << c.text;
    ASSERT_EQ(known.size(), c.want.size()) << c.text;
    for (const auto& [point, height] : c.want) {
      ASSERT_EQ(known.count(point), 1u) << c.text << ": " << point;
      EXPECT_EQ(known.at(point).height, height.height) << c.text << ": " << point;
      EXPECT_EQ(known.at(point).source, height.source) << c.text << ": " << point;
    }
  }
}

TEST(KnownHeights, ControlFileAndOptionMustAgree) {
  KnownHeights known;
  ASSERT_EQ(AddControlFile("c.csv", "BM02,102.7843\n", known), "");
  EXPECT_EQ(AddKnownOption("BM02=102.7843", known), "");
  EXPECT_EQ(AddKnownOption("BM02=102.7850", known),
            "--known BM02=102.7850: BM02 is given twice: 102.7843 (c.csv line 1) and 102.785 (--known)");
}

}  // namespace
}  // namespace Levelview
