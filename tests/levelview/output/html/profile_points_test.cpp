// Where the points of a reduced run stand in its height profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelling/reduction.h"
#include "tests/levelview/output/output_capture.h"
#include "tools/levelview/output/html/profile_svg.h"

namespace Levelview {
namespace {

TEST(ProfilePoints, PlacedAlongTheRunOncePerPoint) {
  // Three set-ups with distances back/fore 25.30/24.90, 30.10/29.80 (two
  // intermediates at 12.40 and 18.00 m from the instrument) and 27.50/27.20:
  //   BM01 0; TP01 25.30 + 24.90 = 50.20;
  //   instrument 2 at 50.20 + 30.10 = 80.30: P101 92.70, P102 98.30, TP02 80.30 + 29.80 = 110.10;
  //   BM02 110.10 + 27.50 + 27.20 = 164.80.
  // Heights: HC1 102.3450 + 1.4235 = 103.7685, TP01 = 103.7685 - 1.0812 = 102.6873;
  //   HC2 102.6873 + 1.6620 = 104.3493, P101 102.3349, P102 102.3623, TP02 103.3578;
  //   HC3 103.3578 + 1.3307 = 104.6885, BM02 102.7864.
  const RunInput run{5,
                     "BM01",
                     102.3450,
                     false,
                     {{7, "BM01", "BS", 1.4235, 25.30},
                      {8, "TP01", "FS", 1.0812, 24.90},
                      {10, "TP01", "BS", 1.6620, 30.10},
                      {11, "P101", "IS", 2.0144, 12.40},
                      {12, "P102", "IS", 1.9870, 18.00},
                      {13, "TP02", "FS", 0.9915, 29.80},
                      {15, "TP02", "BS", 1.3307, 27.50},
                      {16, "BM02", "FS", 1.9021, 27.20}}};
  struct Want {
    std::string name;
    double along;
    double height;
    SightRole role;
    bool changePoint;
  };
  const std::vector<Want> want = {
      {"BM01", 0.00, 102.3450, SightRole::kBack, false},
      {"TP01", 50.20, 102.6873, SightRole::kFore, true},
      {"P101", 92.70, 102.3349, SightRole::kIntermediate, false},
      {"P102", 98.30, 102.3623, SightRole::kIntermediate, false},
      {"TP02", 110.10, 103.3578, SightRole::kFore, true},
      {"BM02", 164.80, 102.7864, SightRole::kFore, false},
  };
  const std::vector<ProfilePoint> points = ProfilePoints(run, ReduceRun(run));
  ASSERT_EQ(points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(points[i].name, want[i].name) << i;
    EXPECT_NEAR(points[i].along, want[i].along, 1e-9) << want[i].name;
    EXPECT_NEAR(points[i].height, want[i].height, 0.00005) << want[i].name;
    EXPECT_EQ(points[i].role, want[i].role) << want[i].name;
    EXPECT_EQ(points[i].changePoint, want[i].changePoint) << want[i].name;
  }
}

// What WriteProfileSvg writes for `points`.
std::string Svg(const std::vector<ProfilePoint>& points) {
  return CapturedOutput([&](OutputBuffer& out) {
    HtmlOutput html(out);
    WriteProfileSvg(html, points, std::nullopt);
  });
}

TEST(ProfilePoints, AnEmptyProfileStillDrawsItsFrame) {
  const std::string svg = Svg({});
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_NE(svg.find("no heights to draw"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

}  // namespace
}  // namespace Levelview
