/*
 * Sums up a reduced run and compares its closing height with a known one. Totals are added in
 * nanometres and turned into metres only at the end. Results build up in stages with early
 * returns: sums for any run, the closing height for a complete one, the misclosure when a known
 * height exists, and the tolerance when the distance is known too.
 */
#include "tools/levelview/run_checks.h"

#include <cmath>

namespace Levelview {

RunChecks CheckRun(const RunInput& run, const RunReduction& reduction, const KnownHeights& known,
                   const CheckSettings& settings) {
  RunChecks checks;
  checks.setups = reduction.setups.size();
  bool distancesKnown = true;
  Nanometres distance = 0;
  Nanometres sumBack = 0;
  Nanometres sumFore = 0;
  double accumulated = 0;
  bool anyImbalance = false;
  checks.setupChecks.reserve(reduction.setups.size());
  for (const SetupResult& setup : reduction.setups) {
    SetupCheck check;
    if (setup.reduced) {
      ++checks.reducedSetups;
      sumBack += *setup.exactMeanBack;
      sumFore += *setup.exactMeanFore;
    }
    if (setup.exactBackDistance && setup.exactForeDistance) {
      distance += *setup.exactBackDistance + *setup.exactForeDistance;
    } else {
      // One set-up without distances leaves the run's length, and so its tolerance, unset.
      distancesKnown = false;
    }
    if (setup.imbalance) {
      anyImbalance = true;
      accumulated += *setup.imbalance;
      check.imbalance = setup.imbalance;
      check.accumulatedImbalance = accumulated;
      // The limit applies to either sign, and an imbalance exactly at it passes.
      if (settings.maxImbalance && std::fabs(*setup.imbalance) > *settings.maxImbalance) {
        check.imbalanceExceeded = true;
        ++checks.imbalancesExceeded;
      }
    }
    checks.setupChecks.push_back(check);
  }
  checks.sumBack = ToMetres(sumBack);
  checks.sumFore = ToMetres(sumFore);
  checks.riseMinusFall = ToMetres(sumBack - sumFore);
  if (anyImbalance) checks.accumulatedImbalance = accumulated;
  // A complete run has at least one set-up and all of them reduced, which back() and the fore
  // heights below rely on.
  if (!reduction.complete) return checks;

  const SetupResult& last = reduction.setups.back();
  checks.closingPoint = std::string(last.foreName);
  checks.closingHeight = last.foreHeight;
  checks.heightChange = ToMetres(*last.exactForeHeight - reduction.exactStartHeight);
  if (distancesKnown) checks.distance = ToMetres(distance);

  std::optional<Nanometres> exactKnown;
  // A listed height takes precedence over a loop back to the start.
  const auto entry = known.find(last.foreName);
  if (entry != known.end()) {
    checks.knownHeight = entry->second.height;
    checks.knownSource = KnownSource::kKnownHeights;
    checks.knownFrom = entry->second.source;
    exactKnown = ToNanometres(entry->second.height);
  } else if (last.foreName == (run.startName.empty() ? reduction.setups.front().backName : run.startName)) {
    checks.knownHeight = reduction.startHeight;
    checks.knownSource = KnownSource::kLoop;
    checks.knownFrom = "run start";
    exactKnown = reduction.exactStartHeight;
  }
  if (!exactKnown) return checks;
  checks.misclosure = ToMetres(*last.exactForeHeight - *exactKnown);
  if (!checks.distance) return checks;
  // The tolerance grows with the square root of the kilometres: 4 mm over 2250 m gives 4 * 1.5 = 6
  // mm, stored as 0.006 m.
  checks.allowed = settings.toleranceMm * std::sqrt(*checks.distance / 1000.0) / 1000.0;
  checks.withinTolerance = std::fabs(*checks.misclosure) <= *checks.allowed;
  return checks;
}

}  // namespace Levelview
