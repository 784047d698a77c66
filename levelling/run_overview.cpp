/*
 * Condenses a reduced run and its checks into one small entry, copying the verdicts as CheckRun
 * left them and calculating nothing anew except the number of warnings.
 */
#include "levelling/run_overview.h"

namespace Levelview {

RunOverview OverviewOf(const ReducedRun& run, std::size_t number) {
  const RunChecks& checks = run.checks;
  RunOverview overview;
  overview.file = run.file;
  overview.number = number;
  overview.name = run.name;
  // Only a complete run has a closing height; otherwise the ends keep their defaults.
  if (checks.closingHeight) {
    overview.ends.from = std::string(StartPointOf(run.input));
    overview.ends.to = checks.closingPoint;
    overview.ends.heightChange = checks.heightChange;
    overview.ends.distance = checks.distance;
  }
  // An empty value is passed on as empty, so "not checked" stays distinct from a failed check.
  overview.misclosure = checks.misclosure;
  overview.allowed = checks.allowed;
  overview.withinTolerance = checks.withinTolerance;
  overview.knownPoints = checks.knownPoints.size();
  overview.knownPointsOutside = checks.knownPointsOutside;
  overview.accumulatedImbalance = checks.accumulatedImbalance;
  overview.accumulatedImbalanceExceeded = checks.accumulatedImbalanceExceeded;
  overview.imbalancesExceeded = checks.imbalancesExceeded;
  overview.largestSpreadMm = checks.largestSpreadMm;
  overview.spreadsExceeded = checks.spreadsExceeded;
  overview.warnings = run.reduction.warnings.size() + run.otherWarnings.size();
  return overview;
}

}  // namespace Levelview
