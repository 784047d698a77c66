// The job as one LandXML 1.2 document: metric units, the project, levelview
// as the application, the heights of the points and a survey per run.
//
// Points. A network point (a run's start or closing point, or a point with
// a known height) is one CgPoint for the whole job, named after the
// surveyor's name; the other points belong to their run alone (TP1 in
// every run) and stand in a CgPoints of their run, named "F<file>R<run>__"
// and the surveyor's name. Within a run, sights of a name with different
// heights are different points (a name reused for another change point):
// the second is named with "__2" after it, and so on. A name is kept as it
// is where it is made of ASCII letters, digits, '.' and '-' (and does not
// begin with a digit, '.' or '-'); every other byte is written as '_' and
// two hexadecimal digits, so names are unique, follow the rules of an
// xs:ID and keep the surveyor's name readable; `desc` holds it as it is.
// A CgPoint's text is "0 0 HEIGHT": a level gives no position. Points with
// a known height are marked pntSurv="control".
//
// Heights are those of the reduction, or with an adjustment the adjusted
// ones, written as every format writes metres (four decimals). A network
// point's height: with an adjustment its adjusted height and standard
// deviation (elevationStdError, metres); without, its known height, else
// the first height the job's runs give it. A point without a height has an
// empty text.
//
// Runs. Each run is a Survey whose SurveyHeader names the run, its file and
// its number (with a FieldNote when the run was reduced from 0). Each set-up is an InstrumentSetup
// ("F<file>R<run>S<set-up>") standing at its back point (InstrumentPoint), its instrument height the mean back reading
// (the height of collimation above that point); each sight a RawObservation: purpose backsight, foresight or, for
// intermediate and fixed-point sights, sideshot; the staff reading in
// `rod`, the sight distance in `horizDistance`, the target point in
// TargetPoint, the file line and label in a FieldNote. Sights the
// reduction puts into no set-up are left out. No number is ever NaN or
// infinite: such a value is left out.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_LANDXML_DOCUMENT_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_LANDXML_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levelling/known_heights.h"
#include "levelling/reduction.h"

namespace Levelview {

struct LandXmlSight {
  std::int32_t line = 0;
  std::string name;
  std::string label;
  SightRole role = SightRole::kOther;
  std::optional<std::size_t> setup;  // index into LandXmlRun::setups; none: in no set-up
  std::optional<double> reading;     // metres, as the reduction took it
  std::optional<double> distance;    // metres
  std::optional<double> height;      // reduced, or adjusted with an adjustment
};

struct LandXmlSetup {
  std::optional<double> meanBack;  // metres
};

struct LandXmlRun {
  std::size_t number = 0;  // counted from 1 in its file
  std::string name;
  std::string startName;  // the run start's point; empty: none
  std::optional<double> startHeight;
  bool startHeightAssumed = false;  // no start height given: reduced from 0
  std::vector<LandXmlSetup> setups;
  std::vector<LandXmlSight> sights;  // in file order
};

struct LandXmlFile {
  std::string path;  // as given on the command line
  std::vector<LandXmlRun> runs;
};

// A network point's adjusted height.
struct LandXmlAdjustedPoint {
  double height = 0;  // metres
  std::optional<double> sdMm;
  bool known = false;
};

struct LandXmlJob {
  std::vector<LandXmlFile> files;  // in the order of the command line
  KnownHeights known;
  bool adjusted = false;  // the heights are adjusted ones
  // With an adjustment: the network's adjusted points by name.
  std::map<std::string, LandXmlAdjustedPoint, std::less<>> adjustedPoints;
};

struct LandXmlHeading {
  std::string version;  // levelview's
  std::string date;     // of the document, "2024-05-14"
  std::string time;     // "08:41:00Z"
};

std::string LandXmlDocument(const LandXmlJob& job, const LandXmlHeading& heading);

// `name` as a part of a point's name in the document (see above).
std::string LandXmlName(std::string_view name);

}  // namespace Levelview

#endif
