// The LandXML document of a job built by hand: network points once for the
// job (known ones as control, with the known height), a run's own points in
// its group, a name reused within a run for another point, the survey of
// each run with its set-ups and sights, the adjusted heights with their
// standard deviations, texts escaped and numbers that are no finite number
// left out. Heights in the comments are worked out by hand.
#include "tools/levelview/output/landxml_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <string>

namespace {

using namespace Levelview;

// The set-up is a zero-based index into the run's setups, so 0 here becomes S1 in the document.
// Without a set-up the sight appears in no InstrumentSetup, and without a height its point is
// written empty.
LandXmlSight Sight(std::int32_t line, const char* name, const char* label, SightRole role,
                   std::optional<std::size_t> setup, double reading, double distance, std::optional<double> height) {
  LandXmlSight sight;
  sight.line = line;
  sight.name = name;
  sight.label = label;
  sight.role = role;
  sight.setup = setup;
  sight.reading = reading;
  sight.distance = distance;
  sight.height = height;
  return sight;
}

// a.sdr run 1 from BM1 (100.0): collimation 101.5, TP1 at 100.3; then
// 100.3 + 1.1 = 101.4, P 1 at 99.4 and the fore point, named TP1 again, at
// 100.6; then 100.6 + 1.0 = 101.6, JP at 101.1. X has no label. b.sdr
// failed. c.sdr run 2 starts at JP with 101.1003 from its file, sees its
// own TP1 at 100.9003 (the reading no number, the distance infinite) and
// closes on K at 100.8.
LandXmlJob Job() {
  constexpr auto kBack = SightRole::kBack;
  constexpr auto kFore = SightRole::kFore;
  LandXmlJob job;
  // Half a millimetre off the run's own start height of 100.0, so that the tests can tell which of
  // the two was written.
  job.known = {{"BM1", {100.0005, "--known"}}};
  LandXmlFile& a = job.files.emplace_back();
  a.path = "a.sdr";
  LandXmlRun& one = a.runs.emplace_back();
  one.number = 1;
  // Holds an ampersand, quotes and angle brackets, which must be escaped inside an attribute.
  one.name = "JOB & \"<1>\"";
  one.startName = "BM1";
  one.startHeight = 100.0;
  // The mean back reading of each set-up, which the document gives as its instrumentHeight.
  one.setups = {{1.5}, {1.1}, {1.0}};
  one.sights = {Sight(5, "BM1", "BS", kBack, 0, 1.5, 20, 100.0),
                Sight(6, "TP1", "FS", kFore, 0, 1.2, 21, 100.3),
                Sight(8, "TP1", "BS", kBack, 1, 1.1, 22, 100.3),
                Sight(9, "P 1", "IS", SightRole::kIntermediate, 1, 2.0, 10, 99.4),
                Sight(10, "X", "", SightRole::kOther, std::nullopt, 1.7, 10, std::nullopt),
                Sight(11, "TP1", "FS", kFore, 1, 0.8, 23, 100.6),
                Sight(13, "TP1", "BS", kBack, 2, 1.0, 24, 100.6),
                Sight(14, "JP", "FS", kFore, 2, 0.5, 25, 101.1)};
  // A file without runs still takes its place in the count, so the next file's ids begin with F3,
  // not F2.
  job.files.emplace_back().path = "b.sdr";
  LandXmlFile& c = job.files.emplace_back();
  c.path = "c&d.sdr";
  LandXmlRun& two = c.runs.emplace_back();
  two.number = 2;
  two.startName = "JP";
  // Differs from the 101.1 that run 1 found for JP, so that the point's height shows which run it
  // was taken from.
  two.startHeight = 101.1003;
  two.startHeightAssumed = true;  // flagged, for the survey's note
  // One set-up that has no mean back reading.
  two.setups = {{std::nullopt}};
  // The heights are handed over ready-made, so TP1 keeps its 100.9003 although its reading is not
  // a number.
  two.sights = {Sight(4, "JP", "BS", kBack, 0, 1.0, 30, 101.1003),
                Sight(5, "TP1", "IS", SightRole::kIntermediate, 0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity(), 100.9003),
                Sight(6, "K", "FS", kFore, 0, 1.2003, 31, 100.8)};
  return job;
}

// Fixed version, date and time keep the expected text independent of the build and the clock.
const LandXmlHeading kHeading{"9.8.7", "2024-05-14", "08:41:00Z"};

// The element <TAG ATTRIBUTE="VALUE" ...> up to its end; "" when missing.
std::string Element(const std::string& xml, const std::string& tag, const std::string& attribute,
                    const std::string& value) {
  // The attribute has to be the first one of the tag. The closing quote belongs to the search, so
  // F1R1__TP1 does not find F1R1__TP1__2.
  const std::string open = "<" + tag + " " + attribute + "=\"" + value + "\"";
  const std::size_t begin = xml.find(open);
  if (begin == std::string::npos) return {};
  const std::size_t selfClosed = xml.find("/>", begin);
  const std::size_t closed = xml.find("</" + tag + ">", begin);
  const std::size_t tagEnd = xml.find('>', begin);
  // The "/>" found may belong to a child, as with the InstrumentPoint inside an InstrumentSetup.
  // It closes this element only when it ends at the first ">" after the start, which works because
  // a ">" within the attribute values is escaped.
  if (selfClosed != std::string::npos && selfClosed + 1 == tagEnd) return xml.substr(begin, tagEnd + 1 - begin);
  // The 3 stands for "</" and ">" around the tag's name. The first closing tag ends the element,
  // so it must not contain another of its own kind.
  return closed == std::string::npos ? std::string() : xml.substr(begin, closed + tag.size() + 3 - begin);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on one character after each match, so it ends once no match is left.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Ids are built from the file's place in the job and the run's number, not the run's place in its
// file: the one run of the third file is number 2 and gives F3R2. Network points keep their plain
// names and stand outside these groups.
TEST(LevelviewLandXmlDocument, PointsOfTheNetworkOnceAndOfEachRunInItsGroup) {
  const std::string xml = LandXmlDocument(Job(), kHeading);
  const struct {
    std::string name;
    std::string want;  // the whole element
  } cases[] = {
      // Known: the known height, not the run's 100.0.
      {"BM1", "<CgPoint name=\"BM1\" desc=\"BM1\" pntSurv=\"control\">0 0 100.0005</CgPoint>"},
      // The first height the job gives it; c.sdr's 101.1003 is not taken.
      {"JP", "<CgPoint name=\"JP\" desc=\"JP\">0 0 101.1000</CgPoint>"},
      {"F1R1__TP1", "<CgPoint name=\"F1R1__TP1\" desc=\"TP1\">0 0 100.3000</CgPoint>"},
      {"F1R1__TP1__2", "<CgPoint name=\"F1R1__TP1__2\" desc=\"TP1\">0 0 100.6000</CgPoint>"},
      {"F1R1__P_201", "<CgPoint name=\"F1R1__P_201\" desc=\"P 1\">0 0 99.4000</CgPoint>"},
      {"F1R1__X", "<CgPoint name=\"F1R1__X\" desc=\"X\"></CgPoint>"},
      {"F3R2__TP1", "<CgPoint name=\"F3R2__TP1\" desc=\"TP1\">0 0 100.9003</CgPoint>"},
      // A run's closing point belongs to the network.
      {"K", "<CgPoint name=\"K\" desc=\"K\">0 0 100.8000</CgPoint>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Element(xml, "CgPoint", "name", c.name), c.want) << c.name;
  // With the elements compared above, the count shows that no further point was written, such as a
  // second JP for run 2. The blank after the tag keeps CgPoints out of the count.
  EXPECT_EQ(Count(xml, "<CgPoint "), std::size(cases));
  EXPECT_NE(Element(xml, "CgPoints", "name", "F1R1").find("desc=\"a.sdr, run 1\""), std::string::npos);
  EXPECT_NE(Element(xml, "CgPoints", "name", "F3R2").find("desc=\"c&amp;d.sdr, run 2\""), std::string::npos);
  EXPECT_EQ(Count(xml, "<CgPoints name=\"F2"), 0u) << "b.sdr has no runs";
}

// Set-up ids add S and the set-up's place in the run, counted from 1. Every pntRef has to name a
// CgPoint exactly as that point was written, including the "__2" of a reused name.
TEST(LevelviewLandXmlDocument, EachRunASurveyOfItsSetUpsAndSights) {
  const std::string xml = LandXmlDocument(Job(), kHeading);
  // The failed file gives no survey. The blank keeps SurveyHeader from being counted.
  EXPECT_EQ(Count(xml, "<Survey "), 2u);
  EXPECT_NE(xml.find("<SurveyHeader name=\"JOB &amp; &quot;&lt;1&gt;&quot;\" desc=\"a.sdr, run 1\""),
            std::string::npos);
  // Reaches to the end of the tag, so it also shows that a run whose start height is not flagged
  // as assumed gets no FieldNote.
  EXPECT_NE(xml.find("<SurveyHeader name=\"JOB &amp; &quot;&lt;1&gt;&quot;\" desc=\"a.sdr, run 1\" "
                     "type=\"surveyed\"/>"),
            std::string::npos);
  // This run was given no name, so its number stands in for one.
  EXPECT_NE(xml.find("<SurveyHeader name=\"run 2\" desc=\"c&amp;d.sdr, run 2\" type=\"surveyed\"><FieldNote>reduced "
                     "from 0: the run's start has no height</FieldNote></SurveyHeader>"),
            std::string::npos);
  const struct {
    std::string id;
    std::string want;
  } setups[] = {
      {"F1R1S1",
       "<InstrumentSetup id=\"F1R1S1\" stationName=\"BM1\" instrumentHeight=\"1.5\">\n"
       "      <InstrumentPoint pntRef=\"BM1\"/>\n"
       "      <RawObservation purpose=\"backsight\" rod=\"1.5\" horizDistance=\"20\"><TargetPoint pntRef=\"BM1\"/>"
       "<FieldNote>line 5: BS</FieldNote></RawObservation>\n"
       "      <RawObservation purpose=\"foresight\" rod=\"1.2\" horizDistance=\"21\"><TargetPoint "
       "pntRef=\"F1R1__TP1\"/><FieldNote>line 6: FS</FieldNote></RawObservation>\n"
       "    </InstrumentSetup>"},
      // X, in no set-up, is left out.
      {"F1R1S2",
       "<InstrumentSetup id=\"F1R1S2\" stationName=\"TP1\" instrumentHeight=\"1.1\">\n"
       "      <InstrumentPoint pntRef=\"F1R1__TP1\"/>\n"
       "      <RawObservation purpose=\"backsight\" rod=\"1.1\" horizDistance=\"22\"><TargetPoint "
       "pntRef=\"F1R1__TP1\"/><FieldNote>line 8: BS</FieldNote></RawObservation>\n"
       "      <RawObservation purpose=\"sideshot\" rod=\"2\" horizDistance=\"10\"><TargetPoint "
       "pntRef=\"F1R1__P_201\"/><FieldNote>line 9: IS</FieldNote></RawObservation>\n"
       "      <RawObservation purpose=\"foresight\" rod=\"0.8\" horizDistance=\"23\"><TargetPoint "
       "pntRef=\"F1R1__TP1__2\"/><FieldNote>line 11: FS</FieldNote></RawObservation>\n"
       "    </InstrumentSetup>"},
      {"F1R1S3",
       "<InstrumentSetup id=\"F1R1S3\" stationName=\"TP1\" instrumentHeight=\"1\">\n"
       "      <InstrumentPoint pntRef=\"F1R1__TP1__2\"/>\n"
       "      <RawObservation purpose=\"backsight\" rod=\"1\" horizDistance=\"24\"><TargetPoint "
       "pntRef=\"F1R1__TP1__2\"/><FieldNote>line 13: BS</FieldNote></RawObservation>\n"
       "      <RawObservation purpose=\"foresight\" rod=\"0.5\" horizDistance=\"25\"><TargetPoint "
       "pntRef=\"JP\"/><FieldNote>line 14: FS</FieldNote></RawObservation>\n"
       "    </InstrumentSetup>"},
      // No mean back reading: an instrument height of 0; no NaN, no infinity.
      {"F3R2S1",
       "<InstrumentSetup id=\"F3R2S1\" stationName=\"JP\" instrumentHeight=\"0\">\n"
       "      <InstrumentPoint pntRef=\"JP\"/>\n"
       "      <RawObservation purpose=\"backsight\" rod=\"1\" horizDistance=\"30\"><TargetPoint "
       "pntRef=\"JP\"/><FieldNote>line 4: BS</FieldNote></RawObservation>\n"
       "      <RawObservation purpose=\"sideshot\"><TargetPoint "
       "pntRef=\"F3R2__TP1\"/><FieldNote>line 5: IS</FieldNote></RawObservation>\n"
       "      <RawObservation purpose=\"foresight\" rod=\"1.2003\" horizDistance=\"31\"><TargetPoint "
       "pntRef=\"K\"/><FieldNote>line 6: FS</FieldNote></RawObservation>\n"
       "    </InstrumentSetup>"},
  };
  for (const auto& c : setups) EXPECT_EQ(Element(xml, "InstrumentSetup", "id", c.id), c.want) << c.id;
  // Three set-ups of run 1 and one of run 2.
  EXPECT_EQ(Count(xml, "<InstrumentSetup "), std::size(setups));
  EXPECT_EQ(xml.find("NaN"), std::string::npos);
  // Matches "inf" in any place, so the document's fixed texts must not contain these two letters
  // either; a word such as "info" would fail here.
  EXPECT_EQ(xml.find("nf"), std::string::npos);
}

TEST(LevelviewLandXmlDocument, AdjustedHeightsWithTheirStandardDeviations) {
  LandXmlJob job = Job();
  job.adjusted = true;
  // JP's 101.10049 rounds to 101.1005 at four decimals. The run gave 101.1000, so the result shows
  // that the adjusted height takes its place.
  job.adjustedPoints = {{"BM1", {100.0005, 0.0, true}}, {"JP", {101.10049, 0.5, false}}};
  const std::string xml = LandXmlDocument(job, kHeading);
  // A standard deviation of zero is a value and is written; it is not treated like a missing one.
  EXPECT_EQ(Element(xml, "CgPoint", "name", "BM1"),
            "<CgPoint name=\"BM1\" desc=\"BM1\" pntSurv=\"control\" elevationStdError=\"0\">0 0 100.0005</CgPoint>");
  // 0.5 mm is 0.0005 m, written as the other formats write numbers.
  EXPECT_EQ(Element(xml, "CgPoint", "name", "JP"),
            "<CgPoint name=\"JP\" desc=\"JP\" elevationStdError=\"5e-04\">0 0 101.1005</CgPoint>");
  // Without a standard deviation (no redundancy) the attribute is left out.
  job.adjustedPoints["JP"].sdMm.reset();
  // Losing the standard deviation leaves the adjusted height in place.
  EXPECT_EQ(Element(LandXmlDocument(job, kHeading), "CgPoint", "name", "JP"),
            "<CgPoint name=\"JP\" desc=\"JP\">0 0 101.1005</CgPoint>");
}

TEST(LevelviewLandXmlDocument, HeadingUnitsProjectAndApplication) {
  const std::string xml = LandXmlDocument(Job(), kHeading);
  // Searching backwards from position 0 can match only at the very start, so nothing may stand
  // before the XML declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" "
                      "date=\"2024-05-14\" time=\"08:41:00Z\">\n",
                      0),
            0u);
  EXPECT_NE(xml.find("<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\""), std::string::npos);
  // The project is named after the paths of all files in job order, the failed one included.
  EXPECT_NE(xml.find("<Project name=\"a.sdr b.sdr c&amp;d.sdr\""), std::string::npos);
  EXPECT_NE(xml.find("<Application name=\"levelview\" version=\"9.8.7\""), std::string::npos);
  // The closing tag and its line end make 11 characters.
  EXPECT_EQ(xml.substr(xml.size() - 11), "</LandXML>\n");
}

// A byte that may not stand in the name becomes "_" and its two hexadecimal digits in capitals, so
// "TP 1" turns into TP_201, which is _20 followed by 1. Digits, points and hyphens are kept except
// in first place: "1001" begins with _31, the code of "1". The underscore is escaped as well,
// because it introduces the escapes.
TEST(LevelviewLandXmlName, KeepsPlainNamesAndEscapesEveryOtherByte) {
  const struct {
    std::string name;
    std::string want;
  } cases[] = {
      {"BM01", "BM01"}, {"A.1-2", "A.1-2"}, {"TP 1", "TP_201"},        {"1001", "_31001"},     {"-X", "_2DX"},
      {".X", "_2EX"},   {"A_B", "A_5FB"},   {"a&b<\"", "a_26b_3C_22"}, {"\xC3\x9C", "_C3_9C"}, {"", "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(LandXmlName(c.name), c.want) << c.name;
}

// The names are chosen to collide under a weaker rule. "A " gives A_20, and a name that already
// reads A_20 gives A_5F20, which in turn is another of the names and gives A_5F5F20.
TEST(LevelviewLandXmlName, DistinctNamesStayDistinctAndFollowTheRulesOfAnId) {
  const std::string names[] = {"A ", "A_20", "A_5F20", "A_", "A__", "_", "__", "1", "_31", "A", "a", "TP1", "TP1 "};
  const std::regex id("[A-Za-z_][A-Za-z0-9._-]*");
  std::set<std::string> made;
  for (const std::string& name : names) {
    const std::string escaped = LandXmlName(name);
    EXPECT_TRUE(std::regex_match(escaped, id)) << escaped;
    // A double underscore separates the run's prefix and the number of a reused name, as in
    // F1R1__TP1__2. An escape is "_" with two digits after it, so even "A__" becomes A_5F_5F and
    // cannot be taken for a separator.
    EXPECT_EQ(escaped.find("__"), std::string::npos) << escaped << ": run points are told apart by \"__\"";
    made.insert(escaped);
  }
  // A set drops duplicates, so the sizes agree only if no two names were escaped alike.
  EXPECT_EQ(made.size(), std::size(names));
}

}  // namespace
