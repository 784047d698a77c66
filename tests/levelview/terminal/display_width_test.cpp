// Cells on a terminal: of texts in the table, and of the progress bar's line
// at any width.
#include "tools/levelview/terminal/display_width.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/levelview/terminal/progress_bar.h"

namespace {

TEST(LevelviewDisplayWidth, WideCombiningAndBrokenText) {
  struct Case {
    std::string_view utf8;
    std::size_t cells;
  };
  const Case cases[] = {
      {"", 0},
      {"TP1", 3},
      {"\xC3\x85SA", 3},                // Å
      {"\xE6\xB0\xB4\xE6\xBA\x96", 4},  // two CJK ideographs
      {"\xEF\xBC\xA1", 2},              // fullwidth A
      {"e\xCC\x81", 1},                 // e and a combining acute accent
      {"\xF0\x9F\x93\x8F", 2},          // an emoji
      {"\xFF\xE6\xB0", 3},              // bytes that start no valid sequence: one cell each
  };
  for (const Case& c : cases) EXPECT_EQ(Levelview::DisplayWidth(c.utf8), c.cells) << c.utf8;
}

TEST(LevelviewProgressLine, FitsEveryWidthWithoutTheLastColumn) {
  const std::string names[] = {"a.sdr", "examples/plain-run.sdr",
                               "/a/rather/long/path/to/a/level/file/of/the/canal/survey.sdr",
                               "\xE6\xB0\xB4\xE6\xBA\x96\xE6\xB8\xAC\xE9\x87\x8F.sdr"};
  for (const std::string& name : names) {
    for (int columns = 1; columns <= 200; ++columns) {
      for (const int permille : {0, 420, 1000}) {
        const std::string line = Levelview::ProgressBar::Line(name, permille, columns);
        ASSERT_LT(Levelview::DisplayWidth(line), static_cast<std::size_t>(std::max(columns, 1)))
            << name << " at " << columns << " columns: " << line;
        if (columns >= 40) {
          EXPECT_NE(line.find('['), std::string::npos) << line;
          EXPECT_NE(line.find(std::to_string(permille / 10) + "%"), std::string::npos) << line;
        }
      }
    }
  }
  EXPECT_EQ(Levelview::ProgressBar::Line("a.sdr", 500, 80), "a.sdr [####################--------------------]  50%");
}

}  // namespace
