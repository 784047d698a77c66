// Metres and millimetres as the human formats show them.
#include "tools/levelview/output/measure_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace Levelview {
namespace {

TEST(MeasureText, FixedDecimalsWithAPoint) {
  struct Case {
    double metres;
    std::string metresText;
    std::string millimetresText;
  };
  const std::vector<Case> cases = {
      {101.948, "101.9480", "101948.0"},
      {0.0125, "0.0125", "12.5"},
      {-0.0013, "-0.0013", "-1.3"},
      {-0.00004, "0.0000", "0.0"},
      {-0.00000004, "0.0000", "0.0"},
      {87.9214, "87.9214", "87921.4"},
      {0.0, "0.0000", "0.0"},
  };
  // A locale with a decimal comma, where it exists, changes nothing.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  for (const Case& c : cases) {
    EXPECT_EQ(MetresText(c.metres), c.metresText) << c.metres;
    EXPECT_EQ(MillimetresText(c.metres), c.millimetresText) << c.metres;
  }
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace Levelview
