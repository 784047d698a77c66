// Where the points of a reduced run stand in its height profile.
#include <gtest/gtest.h>

#include <regex>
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
std::string Svg(const std::vector<ProfilePoint>& points, const std::optional<KnownClosing>& known = std::nullopt) {
  return CapturedOutput([&](OutputBuffer& out) {
    HtmlOutput html(out);
    WriteProfileSvg(html, points, known);
  });
}

// The numbers of each match of `pattern`'s first group in `svg`.
std::vector<double> Numbers(const std::string& svg, const std::string& pattern) {
  std::vector<double> numbers;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stod((*it)[1].str()));
  }
  return numbers;
}

// The run of the first test: BM01, TP01, P101 and P102 (intermediates), TP02, BM02.
std::vector<ProfilePoint> PlainRun() {
  return {{"BM01", 0.00, 102.3450, SightRole::kBack, false},
          {"TP01", 50.20, 102.6873, SightRole::kFore, true},
          {"P101", 92.70, 102.3349, SightRole::kIntermediate, false},
          {"P102", 98.30, 102.3623, SightRole::kIntermediate, false},
          {"TP02", 110.10, 103.3578, SightRole::kFore, true},
          {"BM02", 164.80, 102.7864, SightRole::kFore, false}};
}

TEST(ProfileSvg, TheLineJoinsTheRunsPointsNotItsIntermediates) {
  const std::string svg = Svg(PlainRun());
  std::smatch line;
  ASSERT_TRUE(std::regex_search(svg, line, std::regex("<polyline class=\"line\" points=\"([^\"]*)\"")));
  // Four points, "x,y " each.
  EXPECT_EQ(Numbers(line[1].str(), "(\\d+\\.\\d),").size(), 4u) << line[1];
  // The intermediates are marks of their own (the legend's has no title).
  EXPECT_EQ(Numbers(svg, "<circle class=\"intermediate\" cx=\"([^\"]*)\" cy=\"[^\"]*\" r=\"4\"><title>").size(), 2u);
}

TEST(ProfileSvg, TheKnownHeightsLabelStandsClearOfItsLine) {
  // The known height at the top of the picture, in its middle and at its bottom.
  for (const double known : {103.3578, 102.7843, 102.3349}) {
    const std::string svg = Svg(PlainRun(), KnownClosing{"BM02", known});
    // The line across the plot, from its left edge at 84 (the legend's is shorter).
    const std::vector<double> line = Numbers(svg, "<line class=\"known\" x1=\"84.0\" y1=\"([^\"]*)\"");
    const std::vector<double> label = Numbers(svg, "<text class=\"known-label\" x=\"[^\"]*\" y=\"([^\"]*)\"");
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(label.size(), 1u);
    // Letters of 11 px reach 9 above their baseline and 3 below it.
    EXPECT_TRUE(label[0] + 3 < line[0] - 1 || label[0] - 9 > line[0] + 1)
        << known << ": line at " << line[0] << ", label's baseline at " << label[0];
  }
}

TEST(ProfileSvg, OnlyTheLabelsThatFitAreDrawn) {
  // 5000 set-ups of 60 m: 10 001 points, 300 km, with names of four characters.
  std::vector<ProfilePoint> points;
  std::vector<std::string> names;
  for (int i = 0; i <= 10000; ++i) names.push_back("P" + std::to_string(1000 + i % 9000).substr(0, 3));
  for (int i = 0; i <= 10000; ++i) {
    points.push_back({names[static_cast<std::size_t>(i)], 30.0 * i, 10.0 + (i % 7) * 0.1,
                      i % 2 == 0 ? SightRole::kBack : SightRole::kFore, i % 2 == 1 && i < 10000});
  }
  const std::string svg = Svg(points);
  const std::vector<double> xs = Numbers(svg, "<text class=\"label\" x=\"([^\"]*)\"");
  // The plot is 760 - 84 - 24 = 652 wide; a label of four characters takes 4 x 7.5 = 30, and 6 between.
  ASSERT_GE(xs.size(), 2u);
  EXPECT_LE(xs.size(), 652u / 36 + 1);
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 36.0 - 0.1) << i;
  // The start and the closing point are labelled.
  EXPECT_NEAR(xs.front(), 84 + 16, 0.1);
  EXPECT_NEAR(xs.back(), 760 - 24 - 16, 0.1);
}

TEST(ProfilePoints, AnEmptyProfileStillDrawsItsFrame) {
  const std::string svg = Svg({});
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_NE(svg.find("no heights to draw"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

}  // namespace
}  // namespace Levelview
