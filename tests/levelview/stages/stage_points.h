// Point records as the sink makes them, for the tests of the stages that
// hold back and reduce runs.
#ifndef TOLVAREN_TESTS_LEVELVIEW_STAGES_STAGE_POINTS_H
#define TOLVAREN_TESTS_LEVELVIEW_STAGES_STAGE_POINTS_H

#include <cstdint>

#include "tools/levelview/import/level_data.h"

namespace Levelview {

// A run's starting point with its height.
inline PointRecord Start(std::int32_t line, const char* name, double height) {
  PointRecord point;
  point.line = line;
  point.name = name;
  point.value = height;
  return point;
}

// A sight: its label, staff reading and distance (metres).
inline PointRecord Sight(std::int32_t line, const char* name, const char* label, double reading, double distance) {
  PointRecord point;
  point.line = line;
  point.name = name;
  point.label = label;
  point.valueA = reading;
  point.valueB = distance;
  point.kind = 3;
  return point;
}

}  // namespace Levelview

#endif
