// How runs are cut into sections: a table of runs (their points in order,
// a set-up between each two), known points and the sections expected.
#include "levelling/network/build_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Levelling {
namespace {

// One row of the table. The tests further down that are not driven by the table also use it, just
// to describe runs to Runs, and leave the expectations blank.
struct CutCase {
  const char* what;
  std::vector<std::string> runs;   // "A TP1 B": points in order
  std::set<std::size_t> unusable;  // set-ups (numbered through all runs) not reduced
  std::vector<std::string> known;
  std::string sections;  // "FROM>TO/set-ups" in order, space-separated
  // Only the number of warnings is compared here; a separate test checks the wording and the
  // lines.
  std::size_t warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.what; }

// Every set-up rises 1 m over 10 + 10 m; set-up k (through all runs) is at
// lines 100k+1 to 100k+2.
struct Runs {
  explicit Runs(const CutCase& c) {
    std::size_t setupNumber = 0;
    for (const std::string& text : c.runs) {
      std::istringstream words(text);
      std::vector<std::string> points;
      for (std::string word; words >> word;) points.push_back(word);
      names.push_back(points);
    }
    input.files = {"runs.sdr"};
    for (const std::vector<std::string>& points : names) {
      LevelledRun run;
      // Comparing k + 1 avoids subtracting from an unsigned size, which would wrap for a run
      // without points. A run of one point gets no set-ups but is still added to the input.
      for (std::size_t k = 0; k + 1 < points.size(); ++k, ++setupNumber) {
        LevelledSetup setup;
        setup.backName = points[k];
        setup.foreName = points[k + 1];
        setup.heightDifference = 1.0;
        setup.backDistance = setup.foreDistance = 10.0;
        setup.firstLine = static_cast<std::int32_t>(100 * setupNumber + 1);
        setup.lastLine = setup.firstLine + 1;
        setup.reduced = c.unusable.count(setupNumber) == 0;
        run.setups.push_back(setup);
      }
      input.runs.push_back(run);
    }
  }
  std::vector<std::vector<std::string>> names;
  NetworkInput input;
};

// Turns the observations into the notation of the table, in the order the network holds them.
// Their from and to are indices into network.points; a network without observations gives an empty
// text.
std::string SectionsOf(const Network& network) {
  std::string text;
  for (const NetworkObservation& o : network.observations) {
    if (!text.empty()) text += ' ';
    text += network.points[o.from] + ">" + network.points[o.to] + "/" + std::to_string(o.setups);
  }
  return text;
}

class Cutting : public testing::TestWithParam<CutCase> {};

TEST_P(Cutting, CutsRunsAtTheirMarks) {
  const CutCase& c = GetParam();
  const Runs runs(c);
  std::vector<KnownHeight> known;
  // All known points get the same height, since these cases look only at where the runs are cut.
  for (const std::string& name : c.known) known.push_back({name, 100.0});
  const Network network = BuildNetwork(runs.input, known);
  EXPECT_EQ(SectionsOf(network), c.sections);
  EXPECT_EQ(network.warnings.size(), c.warnings);
  for (const NetworkObservation& o : network.observations) {
    // With 1 m and 20 m for each set-up, the sums show whether a set-up was lost or counted twice:
    // A>K/2 must have 2 m and 40 m.
    EXPECT_DOUBLE_EQ(o.heightDifference, o.setups * 1.0);
    EXPECT_DOUBLE_EQ(o.length, o.setups * 20.0);
  }
}

// Marks are the two ends of a run, known points, and points that start or end another run. TP1
// inside three runs is none of these and so joins nothing. With set-up 2 unreduced in A TP1 K TP2
// B, the section K>B drops out and A>K/2 stays. Test names are built from the index because the
// descriptions hold blanks, which GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cutting,
    testing::Values(
        CutCase{"start and end are the marks", {"A TP1 TP2 B"}, {}, {}, "A>B/3", 0},
        CutCase{"a known change point is a mark", {"A TP1 K TP2 B"}, {}, {"K"}, "A>K/2 K>B/2", 0},
        CutCase{"a change point that starts another run is a junction",
                {"A TP1 J TP2 B", "J TP1 C"},
                {},
                {},
                "A>J/2 J>B/2 J>C/2",
                0},
        CutCase{"a change point that ends another run is a junction",
                {"A TP1 J TP2 B", "C TP1 J"},
                {},
                {},
                "A>J/2 J>B/2 C>J/2",
                0},
        CutCase{"reused change point names join nothing",
                {"A TP1 B", "B TP1 C", "C TP1 TP2 A"},
                {},
                {},
                "A>B/2 B>C/2 C>A/3",
                0},
        CutCase{"a run through its own start point", {"A TP1 A TP2 B"}, {}, {}, "A>A/2 A>B/2", 0},
        CutCase{"a known height never named as a change point cuts nothing", {"A TP1 TP2 B"}, {}, {"Q"}, "A>B/3", 0},
        CutCase{"an unreduced set-up leaves its section out", {"A TP1 K TP2 B"}, {2}, {"K"}, "A>K/2", 1},
        CutCase{"an unreduced first set-up", {"A TP1 K TP2 B"}, {0}, {"K"}, "K>B/2", 1},
        CutCase{"an unreduced set-up in a run of one section", {"A TP1 TP2 B"}, {1}, {}, "", 1},
        CutCase{"two unreduced set-ups of one section warn once", {"A TP1 TP2 B"}, {0, 2}, {}, "", 1},
        CutCase{"an empty run gives nothing", {"A", "A TP1 B"}, {}, {}, "A>B/2", 0}),
    [](const testing::TestParamInfo<CutCase>& param) { return "Case" + std::to_string(param.index); });

TEST(Cutting, NamesTheFileAndLinesOfALeftOutSection) {
  const Runs runs(CutCase{"", {"A TP1 K TP2 B"}, {2}, {"K"}, "", 0});
  const Network network = BuildNetwork(runs.input, {{"K", 1.0}});
  ASSERT_EQ(network.warnings.size(), 1U);
  EXPECT_EQ(network.warnings[0].firstLine, 201);
  EXPECT_EQ(network.warnings[0].lastLine, 302);
  EXPECT_EQ(network.warnings[0].text,
            "runs.sdr:201-302: warning: the section from K to B is left out of the network: its set-up at lines "
            "201-202 is not reduced");
}

TEST(Cutting, KeepsTheSectionsFileLinesAndSetups) {
  const Runs runs(CutCase{"", {"A TP1 K TP2 TP3 B"}, {}, {"K"}, "", 0});
  const Network network = BuildNetwork(runs.input, {{"K", 1.0}});
  ASSERT_EQ(network.observations.size(), 2U);
  const NetworkObservation& second = network.observations[1];
  EXPECT_EQ(second.firstLine, 201);
  EXPECT_EQ(second.lastLine, 402);
  EXPECT_EQ(second.run, 0U);
  EXPECT_EQ(second.firstSetup, 2U);
  EXPECT_EQ(second.setups, 3U);
}

// Figures put into a set-up that is still marked as reduced, so that only the numbers can make it
// unusable.
struct BadFigure {
  double heightDifference;
  // Replaces the fore distance only; the back distance stays at 10.
  double distance;
  const char* fault;
};

class UnusableFigures : public testing::TestWithParam<BadFigure> {};

// Spoils the second of two set-ups. They form a single section, so the network must end up without
// observations and with one warning.
TEST_P(UnusableFigures, LeaveTheSectionOut) {
  const BadFigure& bad = GetParam();
  Runs runs(CutCase{"", {"A TP1 B"}, {}, {}, "", 0});
  runs.input.runs[0].setups[1].heightDifference = bad.heightDifference;
  runs.input.runs[0].setups[1].foreDistance = bad.distance;
  const Network network = BuildNetwork(runs.input, {});
  EXPECT_TRUE(network.observations.empty());
  ASSERT_EQ(network.warnings.size(), 1U);
  EXPECT_NE(network.warnings[0].text.find(bad.fault), std::string::npos) << network.warnings[0].text;
}

// Each row spoils one figure and keeps the other usable, so the expected fault belongs to the
// spoiled one.
INSTANTIATE_TEST_SUITE_P(Figures, UnusableFigures,
                         testing::Values(BadFigure{std::nan(""), 10, "without a height difference"},
                                         BadFigure{std::numeric_limits<double>::infinity(), 10,
                                                   "without a height difference"},
                                         BadFigure{1, -10, "without valid sight distances"},
                                         BadFigure{1, std::nan(""), "without valid sight distances"}));

}  // namespace
}  // namespace Levelling
