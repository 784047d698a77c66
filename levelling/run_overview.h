// A run's line in the report's overview: its verdicts in a few figures, made
// from the reduced run when it ends, so that the overview of a whole job
// holds one small entry per run and none of its points.
#ifndef TOLVAREN_LEVELLING_RUN_OVERVIEW_H
#define TOLVAREN_LEVELLING_RUN_OVERVIEW_H

#include <cstddef>
#include <optional>
#include <string>

#include "levelling/double_runs.h"
#include "levelling/reduced_run.h"

namespace Levelview {

struct RunOverview {
  std::string file;
  std::size_t number = 0;  // the run's number in its file
  std::string name;
  RunEnds ends;                                // for the comparison of forward and return runs
  std::optional<double> misclosure;            // at the closing point, metres
  std::optional<double> allowed;               // metres
  std::optional<bool> withinTolerance;         // none: not checked
  std::size_t knownPoints = 0;                 // change points with a known height
  std::size_t knownPointsOutside = 0;          // of them, outside the tolerance
  std::optional<double> accumulatedImbalance;  // metres
  bool accumulatedImbalanceExceeded = false;
  std::size_t imbalancesExceeded = 0;
  std::optional<double> largestSpreadMm;
  std::size_t spreadsExceeded = 0;
  std::size_t warnings = 0;  // the run's warnings, the reduction's and the others
};

// The overview entry of `run`, the `number`th run of its file.
RunOverview OverviewOf(const ReducedRun& run, std::size_t number);

}  // namespace Levelview

#endif
