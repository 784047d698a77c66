// What levelview collects from one import: the runs in file order, each with
// its committed points, plus what the import protocol itself reported.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_LEVEL_DATA_H
#define TOLVAREN_TOOLS_LEVELVIEW_LEVEL_DATA_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Levelview {

// A committed point. Texts keep the file's own bytes; every field the plug-in
// did not send stays empty.
struct Point {
  // The file line being handled when the point was begun (1-based; counted
  // from the plug-in's one progress report per line).
  std::int32_t line = 0;
  std::string name;
  std::optional<std::int32_t> block;
  std::optional<double> value;  // a run's starting point
  std::optional<double> valueA;
  std::optional<double> valueB;
  std::optional<std::int32_t> kind;  // a SightKind value as sent
  std::optional<std::int32_t> backSightLine;
  std::optional<std::int32_t> foreSightLine;

  // A sight carries sight values, a block number or a kind; a run's starting
  // point carries none of them.
  bool IsSight() const { return block || valueA || valueB || kind; }
};

struct Run {
  // Empty for the points that come before the first run name.
  std::optional<std::string> name;
  std::optional<bool> pairedA;
  std::optional<bool> pairedB;
  std::vector<Point> points;
  // Points begun but never committed.
  std::size_t droppedPoints = 0;
};

struct FileImport {
  std::string path;  // as given on the command line
  bool begun = false;
  bool ended = false;
  bool cancelled = false;
  std::int32_t totalLength = 0;
  std::int32_t lines = 0;  // lines the plug-in handled
  std::vector<Run> runs;
  // Calls of sink operations the plug-in never makes, by slot number.
  std::vector<int> reservedSlotsCalled;

  std::size_t PointCount() const {
    std::size_t count = 0;
    for (const Run& run : runs) count += run.points.size();
    return count;
  }
  std::size_t DroppedCount() const {
    std::size_t count = 0;
    for (const Run& run : runs) count += run.droppedPoints;
    return count;
  }
};

// The number of the run at `index` as the output shows it: named runs count
// from 1; the points before the first run name form run 0.
inline std::size_t RunNumber(const FileImport& import, std::size_t index) {
  return import.runs.front().name ? index + 1 : index;
}

// "back", "fore", "intermediate", "fixed", "none" when no kind was set, or
// the number of a kind outside the four.
inline std::string KindName(const std::optional<std::int32_t>& kind) {
  if (!kind) return "none";
  switch (*kind) {
    case 1:
      return "back";
    case 2:
      return "fore";
    case 3:
      return "intermediate";
    case 4:
      return "fixed";
    default:
      return std::to_string(*kind);
  }
}

}  // namespace Levelview

#endif
