/*
 * Builds a LandXML document in memory from the files, runs and sights of a job. A point table
 * first decides which sights mean the same point: names that matter across runs become network
 * points, one per name, and the others belong to their run and are told apart by height. The table
 * has to be complete before any XML is written, because the point list and the surveys both take
 * their point names from it. The surveys then list each run's set-ups and refer to the points by
 * these names.
 */
#include "tools/levelview/output/landxml_document.h"

#include <cmath>
#include <set>
#include <utility>

#include "tools/levelview/output/number_text.h"
#include "tools/levelview/output/xml_text.h"

namespace Levelview {
namespace {

// The shortest text that reads back as the same double; none for a value
// that is not a finite number.
std::optional<std::string> Number(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return NumberText(*value);
}

// Metres with four decimals, as every format writes heights; none for a
// value that is not a finite number.
std::optional<std::string> Metres(const std::optional<double>& metres) {
  if (!metres || !std::isfinite(*metres)) return std::nullopt;
  char text[kNumberTextMax];
  const char* end = WriteMetresText(text, *metres);
  // The cast gives both ends the same type, which the range constructor of std::string needs.
  return std::string(static_cast<const char*>(text), end);
}

// ` name="text"`, the text escaped.
std::string Attribute(std::string_view name, std::string_view text) {
  // Starts with a space, so that attributes can be strung together after a tag name. Only the text
  // is escaped; `name` has to be a valid attribute name.
  std::string out = " ";
  out += name;
  out += "=\"";
  out += XmlText(text);
  out += '"';
  return out;
}

// The same for a number, nothing when there is none.
std::string NumberAttribute(std::string_view name, const std::optional<std::string>& text) {
  return text ? Attribute(name, *text) : std::string();
}

// Tests the ranges itself because std::isalpha depends on the locale and is undefined for a
// negative char, as UTF-8 bytes can be.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A point of the document: its name there, the surveyor's name and its height.
struct DocumentPoint {
  std::string id;
  std::string name;
  // Kept as text, so that two heights count as equal when they agree in the four decimals written.
  std::optional<std::string> height;  // as written
  std::optional<std::string> sdMetres;
  bool control = false;
};

// The points of one run that are its own, in the order they first appear.
struct RunPoints {
  std::string group;  // "F1R2"
  std::string desc;
  std::vector<DocumentPoint> points;
  // One name can have several points, one per height. Indices, because `points` moves its elements
  // when it grows.
  std::map<std::string, std::vector<std::size_t>, std::less<>> byName;  // indices into points
};

// Where each sight's point is, per file, run and sight.
using SightPoints = std::vector<std::vector<std::vector<std::string>>>;

class PointTable {
 public:
  // Keeps a reference, so the job has to outlive the table. The network names of all files are
  // gathered before any point is placed: a name that only a later file makes a network point has
  // to be one in the first file too.
  explicit PointTable(const LandXmlJob& job) : job_(job) { FindNetworkNames(); }

  // To be called once, before the accessors are used; a second call would add the runs again.
  void Build() {
    sightPoints_.resize(job_.files.size());
    for (std::size_t f = 0; f < job_.files.size(); ++f) {
      const LandXmlFile& file = job_.files[f];
      sightPoints_[f].resize(file.runs.size());
      for (std::size_t r = 0; r < file.runs.size(); ++r) {
        const LandXmlRun& run = file.runs[r];
        // This reference holds for the rest of the pass, since runs_ grows again only for the next
        // run.
        RunPoints& own = runs_.emplace_back();
        own.group = RunGroup(f, run);
        own.desc = RunDescription(file, run);
        // The start goes first, so its height is the one a sight of the same name is compared
        // with.
        if (!run.startName.empty()) Place(run.startName, run.startHeight, own);
        std::vector<std::string>& ids = sightPoints_[f][r];
        // One entry per sight, so a sight's index in run.sights also finds its point in
        // SightPoint.
        for (const LandXmlSight& sight : run.sights) ids.push_back(Place(sight.name, sight.height, own));
      }
    }
    // Comes last, so that known or adjusted heights replace what the sights gave.
    for (DocumentPoint& point : network_) FinishNetworkPoint(point);
  }

  const std::vector<DocumentPoint>& Network() const { return network_; }
  const std::vector<RunPoints>& Runs() const { return runs_; }
  const std::string& SightPoint(std::size_t file, std::size_t run, std::size_t sight) const {
    return sightPoints_[file][run][sight];
  }

  static std::string RunGroup(std::size_t file, const LandXmlRun& run) {
    return "F" + std::to_string(file + 1) + "R" + std::to_string(run.number);
  }
  static std::string RunDescription(const LandXmlFile& file, const LandXmlRun& run) {
    return file.path + ", run " + std::to_string(run.number);
  }

 private:
  // Start and closing points of every run, and the points with a known height.
  void FindNetworkNames() {
    for (const LandXmlFile& file : job_.files) {
      for (const LandXmlRun& run : file.runs) {
        if (!run.startName.empty()) networkNames_.insert(run.startName);
        const LandXmlSight* first = nullptr;
        const LandXmlSight* last = nullptr;
        for (const LandXmlSight& sight : run.sights) {
          // For back A, fore B, back B, fore C the first back sight is A and the last fore sight
          // C. The turning point B remains the run's own, unless it has a known height or was
          // adjusted. Sights outside a set-up do not count as ends.
          if (!sight.setup) continue;
          if (first == nullptr && sight.role == SightRole::kBack) first = &sight;
          if (sight.role == SightRole::kFore) last = &sight;
        }
        if (first != nullptr) networkNames_.insert(first->name);
        if (last != nullptr) networkNames_.insert(last->name);
        for (const LandXmlSight& sight : run.sights) {
          if (job_.known.count(sight.name) != 0) networkNames_.insert(sight.name);
        }
      }
    }
    for (const auto& point : job_.adjustedPoints) networkNames_.insert(point.first);
  }

  // The point of an occurrence of `name` with `height`; its name.
  std::string Place(const std::string& name, const std::optional<double>& height, RunPoints& own) {
    const std::optional<std::string> text = Metres(height);
    // A network point is one point for the whole job: the first height found stays, and later ones
    // that differ are dropped.
    if (networkNames_.count(name) != 0) {
      const auto found = networkIndex_.find(name);
      if (found != networkIndex_.end()) {
        DocumentPoint& point = network_[found->second];
        if (!point.height) point.height = text;
        return point.id;
      }
      // Taken before the point is added, so the size is the index it will get.
      networkIndex_.emplace(name, network_.size());
      DocumentPoint& point = network_.emplace_back();
      point.id = LandXmlName(name);
      point.name = name;
      point.height = text;
      return point.id;
    }
    // A run's own point: the same name with another height is another point.
    std::vector<std::size_t>& sameName = own.byName[name];
    for (const std::size_t index : sameName) {
      DocumentPoint& point = own.points[index];
      // A missing height fits any point of that name and is filled in by the first one that comes.
      // TP at 1.5000 and then at 1.7000 gives F1R1__TP and F1R1__TP__2; a third TP without a
      // height joins the first.
      if (!text || !point.height || *point.height == *text) {
        if (!point.height) point.height = text;
        return point.id;
      }
    }
    DocumentPoint& point = own.points.emplace_back();
    // LandXmlName never yields two underscores in a row, so the separator keeps a run's own points
    // apart from network points.
    point.id = own.group + "__" + LandXmlName(name);
    if (!sameName.empty()) point.id += "__" + std::to_string(sameName.size() + 1);
    point.name = name;
    point.height = text;
    sameName.push_back(own.points.size() - 1);
    return point.id;
  }

  void FinishNetworkPoint(DocumentPoint& point) const {
    const auto known = job_.known.find(point.name);
    // The adjustment goes before the known heights and also decides what is a control point. In an
    // adjusted job, a point the adjustment lacks keeps the height Place gave it.
    if (job_.adjusted) {
      const auto adjusted = job_.adjustedPoints.find(point.name);
      if (adjusted != job_.adjustedPoints.end()) {
        point.height = Metres(adjusted->second.height);
        if (adjusted->second.sdMm && std::isfinite(*adjusted->second.sdMm)) {
          // Millimetres to metres, 1.5 becoming 0.0015. Written in full and not with four
          // decimals, which would turn a deviation of 0.04 mm into zero.
          point.sdMetres = Number(*adjusted->second.sdMm / 1000);
        }
        point.control = adjusted->second.known;
        return;
      }
    } else if (known != job_.known.end()) {
      point.height = Metres(known->second.height);
    }
    point.control = known != job_.known.end();
  }

  const LandXmlJob& job_;
  std::set<std::string, std::less<>> networkNames_;
  std::vector<DocumentPoint> network_;
  std::map<std::string, std::size_t, std::less<>> networkIndex_;
  std::vector<RunPoints> runs_;
  SightPoints sightPoints_;
};

void AppendPoint(std::string& xml, const DocumentPoint& point, std::string_view indent) {
  xml += indent;
  xml += "<CgPoint" + Attribute("name", point.id) + Attribute("desc", point.name);
  if (point.control) xml += " pntSurv=\"control\"";
  xml += NumberAttribute("elevationStdError", point.sdMetres);
  xml += ">";
  // The content is northing, easting and elevation. Levelling gives no position, so the first two
  // are 0; without a height the element stays empty.
  if (point.height) xml += "0 0 " + *point.height;
  xml += "</CgPoint>\n";
}

void AppendPoints(std::string& xml, const PointTable& table) {
  xml += "  <CgPoints name=\"heights\"";
  xml += Attribute("desc", "levelview: network points, then the points of each run");
  xml += ">\n";
  for (const DocumentPoint& point : table.Network()) AppendPoint(xml, point, "    ");
  for (const RunPoints& run : table.Runs()) {
    // A run whose points are all in the network gets no group.
    if (run.points.empty()) continue;
    xml += "    <CgPoints" + Attribute("name", run.group) + Attribute("desc", run.desc) + ">\n";
    for (const DocumentPoint& point : run.points) AppendPoint(xml, point, "      ");
    xml += "    </CgPoints>\n";
  }
  xml += "  </CgPoints>\n";
}

const char* Purpose(SightRole role) {
  switch (role) {
    case SightRole::kBack:
      return "backsight";
    case SightRole::kFore:
      return "foresight";
    case SightRole::kIntermediate:
      return "sideshot";
    case SightRole::kOther:
      break;
  }
  // Also reached for a value outside the enumeration; the caller then leaves the attribute out.
  return nullptr;
}

void AppendObservation(std::string& xml, const LandXmlSight& sight, const std::string& point) {
  xml += "      <RawObservation";
  if (const char* purpose = Purpose(sight.role)) xml += Attribute("purpose", purpose);
  xml += NumberAttribute("rod", Number(sight.reading));
  xml += NumberAttribute("horizDistance", Number(sight.distance));
  xml += "><TargetPoint" + Attribute("pntRef", point) + "/><FieldNote>";
  xml += XmlText("line " + std::to_string(sight.line) + ": " + sight.label);
  xml += "</FieldNote></RawObservation>\n";
}

void AppendSurvey(std::string& xml, const PointTable& table, std::size_t f, const LandXmlFile& file, std::size_t r) {
  const LandXmlRun& run = file.runs[r];
  const std::string group = PointTable::RunGroup(f, run);
  const std::string desc = PointTable::RunDescription(file, run);
  xml += "  <Survey" + Attribute("desc", desc) + ">\n";
  xml += "    <SurveyHeader" + Attribute("name", run.name.empty() ? "run " + std::to_string(run.number) : run.name) +
         Attribute("desc", desc) + " type=\"surveyed\"";
  if (run.startHeightAssumed) {
    xml += "><FieldNote>reduced from 0: the run's start has no height</FieldNote></SurveyHeader>\n";
  } else {
    xml += "/>\n";
  }
  // The sights of each set-up, in file order.
  std::vector<std::vector<std::size_t>> sightsOf(run.setups.size());
  for (std::size_t i = 0; i < run.sights.size(); ++i) {
    const std::optional<std::size_t>& setup = run.sights[i].setup;
    // A sight without a set-up, or with an index beyond the run's set-ups, is left out of the
    // survey, though its point is still in the heights.
    if (setup && *setup < sightsOf.size()) sightsOf[*setup].push_back(i);
  }
  for (std::size_t s = 0; s < run.setups.size(); ++s) {
    // The set-up stands at its back point.
    std::optional<std::size_t> back;
    for (const std::size_t i : sightsOf[s]) {
      // A set-up may have several back sights; the first in file order names the station.
      if (run.sights[i].role == SightRole::kBack) {
        back = i;
        break;
      }
    }
    const std::optional<std::string> height = Number(run.setups[s].meanBack);
    xml += "    <InstrumentSetup" + Attribute("id", group + "S" + std::to_string(s + 1)) +
           Attribute("stationName", back ? run.sights[*back].name : std::string()) +
           Attribute("instrumentHeight", height ? *height : "0") + ">\n";
    if (back) xml += "      <InstrumentPoint" + Attribute("pntRef", table.SightPoint(f, r, *back)) + "/>\n";
    for (const std::size_t i : sightsOf[s]) AppendObservation(xml, run.sights[i], table.SightPoint(f, r, i));
    xml += "    </InstrumentSetup>\n";
  }
  xml += "  </Survey>\n";
}

}  // namespace

std::string LandXmlName(std::string_view name) {
  if (name.empty()) return "_";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Digits, dots and hyphens may not start an XML name, so there they are encoded: "1 a" becomes
    // _31_20a. The underscore itself becomes _5F, so different names cannot end up the same, and
    // an empty name has the lone underscore to itself.
    const bool plain = IsAsciiLetter(c) || (i > 0 && (IsAsciiDigit(c) || c == '.' || c == '-'));
    if (plain) {
      out += c;
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    out += '_';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

std::string LandXmlDocument(const LandXmlJob& job, const LandXmlHeading& heading) {
  PointTable table(job);
  table.Build();
  std::string project;
  for (const LandXmlFile& file : job.files) project += (project.empty() ? "" : " ") + file.path;
  // A sight takes some 200 bytes, its point in the heights fewer.
  std::size_t sights = 0;
  for (const LandXmlFile& file : job.files) {
    for (const LandXmlRun& run : file.runs) sights += run.sights.size();
  }
  std::string xml;
  // Just an estimate to spare reallocations, 304096 bytes for 1000 sights; the string still grows
  // if long names or labels need more.
  xml.reserve(4096 + 300 * sights);
  xml +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\"" +
      Attribute("date", heading.date) + Attribute("time", heading.time) +
      ">\n"
      "  <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
      "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" elevationUnit=\"meter\"/></Units>\n"
      "  <Project" +
      Attribute("name", project.empty() ? std::string("levelling") : project) +
      Attribute("desc", job.adjusted ? "levelling, heights adjusted" : "levelling, heights reduced") +
      "/>\n"
      "  <Application name=\"levelview\"" +
      Attribute("version", heading.version) + Attribute("desc", "a command-line host of the Tolvaren plug-in") + "/>\n";
  AppendPoints(xml, table);
  for (std::size_t f = 0; f < job.files.size(); ++f) {
    for (std::size_t r = 0; r < job.files[f].runs.size(); ++r) AppendSurvey(xml, table, f, job.files[f], r);
  }
  xml += "</LandXML>\n";
  return xml;
}

}  // namespace Levelview
