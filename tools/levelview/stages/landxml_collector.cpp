/*
 * Copies what each reduced run holds into files_ while passing the records through to next_. A
 * run's points are held in points_ from RunBegins on, because the reduction arrives only with the
 * run's summary; RunEnds then pairs the two by order and empties points_.
 */
#include "tools/levelview/stages/landxml_collector.h"

#include "levelling/reduced_run.h"

namespace Levelview {

void LandXmlCollector::FileBegins(const FileHeading& file) {
  files_.emplace_back().path = file.path;
  next_.FileBegins(file);
}

void LandXmlCollector::RunBegins(const RunHeading& run) {
  points_.clear();
  next_.RunBegins(run);
}

void LandXmlCollector::PointCommitted(const PointRecord& point) {
  // With adjusted heights asked for, there is no fallback to point.height.
  points_.push_back({point.IsSight(), adjustedHeights_ ? point.adjustedHeight : point.height});
  next_.PointCommitted(point);
}

void LandXmlCollector::RunEnds(const RunSummary& run) {
  // A run without a reduction leaves no entry, and files_.back() below needs a file to have begun.
  if (run.levelling != nullptr && !files_.empty()) {
    const ReducedRun& reduced = *run.levelling;
    LandXmlRun& kept = files_.back().runs.emplace_back();
    kept.number = run.number;
    kept.name = reduced.name;
    kept.startName = std::string(reduced.input.startName);
    kept.startHeightAssumed = reduced.reduction.startHeightAssumed;
    for (const SetupResult& setup : reduced.reduction.setups) kept.setups.push_back({setup.meanBack});
    // The sights are the points that carry sight values, in order (as the
    // heights stage gave them to the reduction); the first other point is
    // the run's start.
    std::size_t sight = 0;
    bool startSeen = false;
    for (const HeldPoint& point : points_) {
      if (!point.sight) {
        // Only the first point that is no sight can give the start height, and only when the start
        // has a name; later ones are skipped.
        if (!startSeen && !kept.startName.empty()) kept.startHeight = point.height;
        startSeen = true;
        continue;
      }
      // Both lists are indexed by the same count, so pairing stops at the end of the shorter one.
      if (sight >= reduced.input.sights.size() || sight >= reduced.reduction.sights.size()) break;
      const SightInput& input = reduced.input.sights[sight];
      const SightResult& result = reduced.reduction.sights[sight];
      ++sight;
      LandXmlSight& out = kept.sights.emplace_back();
      out.line = input.line;
      out.name = std::string(input.name);
      out.label = std::string(input.label);
      out.role = result.role;
      out.setup = result.setup;
      out.reading = input.reading;
      out.distance = input.distance;
      out.height = point.height;
    }
  }
  points_.clear();
  next_.RunEnds(run);
}

void LandXmlCollector::FileFailed(const std::string& path, const std::string& message) {
  files_.emplace_back().path = path;
  points_.clear();
  next_.FileFailed(path, message);
}

}  // namespace Levelview
