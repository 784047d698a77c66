/*
 * Settles which height a run starts from and then judges the reduced run. TakeKnownStart writes
 * into the run input, so it has to come before the reduction; CheckRun reads the finished
 * reduction and changes neither. CheckRun makes one pass over the set-ups for sums, flags and
 * change points, a second over the sights for line numbers, and then handles the closing point,
 * returning early once there is nothing more to compare. Heights and distances are added as whole
 * nanometres and turned into metres only for the result.
 */
#include "levelling/run_checks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "levelling/misclosure.h"

namespace Levelview {
namespace {

// A height in a message: metres to four decimals, as the outputs print it.
std::string HeightInMetres(double metres) {
  // The largest double has 309 digits before the point, so sign, point and four decimals still
  // fit.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, metres, std::chars_format::fixed, 4);
  std::string out(text, result.ptr);
  // A tiny negative height such as -0.00003 is written as "-0.0000"; the sign goes only when
  // nothing but zeros follows it, so "-0.0001" keeps its own.
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace

KnownStart TakeKnownStart(RunInput& run, const KnownHeights& known) {
  const auto entry = known.find(StartPointOf(run));
  if (entry == known.end()) return {};
  // Copied before the next statement overwrites it, since the comparison and the warning still
  // need the file's value.
  const std::optional<double> given = run.startHeight;
  run.startHeight = entry->second.height;
  if (!given) return {entry->second.source, std::nullopt};
  // Apart by more than a tenth of a millimetre: 100 000 nm.
  const std::optional<Nanometres> exactGiven = ToNanometres(*given);
  const std::optional<Nanometres> exactKnown = ToNanometres(entry->second.height);
  // 100.0000 against 100.0001 is exactly 100000 nm apart and passes without a warning, though the
  // known height has already replaced the file's. If either height has no nanometre value, the
  // warning is given.
  if (exactGiven && exactKnown && std::abs(*exactGiven - *exactKnown) <= 100000) return {};
  return {entry->second.source,
          ReductionWarning{run.startLine, "the run starts at " + std::string(entry->first) + " with a height of " +
                                              HeightInMetres(*given) + " m, but its known height is " +
                                              HeightInMetres(entry->second.height) + " m (" + entry->second.source +
                                              "): the run is reduced from the known height"}};
}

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
  for (std::size_t s = 0; s < reduction.setups.size(); ++s) {
    const SetupResult& setup = reduction.setups[s];
    SetupCheck check;
    // Only a reduced set-up's means are dereferenced and summed; the others still count in setups.
    if (setup.reduced) {
      ++checks.reducedSetups;
      sumBack += *setup.exactMeanBack;
      sumFore += *setup.exactMeanFore;
    }
    if (setup.exactBackDistance && setup.exactForeDistance) {
      distance += *setup.exactBackDistance + *setup.exactForeDistance;
    } else {
      // Never set back to true: from the first set-up lacking a distance, later points and the
      // closing point get none, while points already checked keep theirs.
      distancesKnown = false;
    }
    if (setup.pairSpreadMm) {
      const double size = std::fabs(*setup.pairSpreadMm);
      if (!checks.largestSpreadMm || size > *checks.largestSpreadMm) checks.largestSpreadMm = size;
      // A spread equal to the limit is not flagged; the comparison is strict, as it is for the
      // imbalances.
      if (settings.maxSpreadMm && size > *settings.maxSpreadMm) {
        check.spreadExceeded = true;
        ++checks.spreadsExceeded;
      }
    }
    // A change point (not the closing point) with a known height, reduced
    // from a known start.
    const bool changePoint = s + 1 < reduction.setups.size() && setup.exactForeHeight;
    // The end iterator stands for "nothing to check" in both branches, so an assumed start height
    // skips the lookup altogether.
    const auto knownPoint = changePoint && !reduction.startHeightAssumed ? known.find(setup.foreName) : known.end();
    if (knownPoint != known.end()) {
      if (const std::optional<Nanometres> exactKnown = ToNanometres(knownPoint->second.height)) {
        KnownPointCheck& point = checks.knownPoints.emplace_back();
        point.setup = s;
        point.line = setup.lastLine;  // until the fore sight's line is found below
        point.point = std::string(setup.foreName);
        point.height = ToMetres(*setup.exactForeHeight);
        point.knownHeight = knownPoint->second.height;
        point.knownFrom = knownPoint->second.source;
        // This set-up's own distances are already in the sum, so it reaches up to the fore point.
        if (distancesKnown) point.distance = ToMetres(distance);
        const Misclosure misclosure =
            CheckMisclosure(*setup.exactForeHeight, *exactKnown, point.distance, settings.toleranceMm);
        point.misclosure = misclosure.misclosure;
        point.allowed = misclosure.allowed;
        point.withinTolerance = misclosure.withinTolerance;
        // Comparing with false counts only a failed check; an empty verdict is not equal to false,
        // whereas negating the optional would count it too.
        if (point.withinTolerance == false) ++checks.knownPointsOutside;
      }
    }
    if (setup.imbalance) {
      anyImbalance = true;
      // Signed, so imbalances can cancel: +2.0 and then -1.5 leave 0.5. A set-up without an
      // imbalance leaves the sum as it was.
      accumulated += *setup.imbalance;
      check.imbalance = setup.imbalance;
      check.accumulatedImbalance = accumulated;
      if (settings.maxImbalance && std::fabs(*setup.imbalance) > *settings.maxImbalance) {
        check.imbalanceExceeded = true;
        ++checks.imbalancesExceeded;
      }
    }
    // Pushed even when nothing was found, which keeps the indexes in step with reduction.setups.
    checks.setupChecks.push_back(check);
  }
  checks.sumBack = ToMetres(sumBack);
  checks.sumFore = ToMetres(sumFore);
  // Subtracted before the conversion, so the difference carries no rounding from the two metre
  // values.
  checks.riseMinusFall = ToMetres(sumBack - sumFore);
  // A known point's line is that of its set-up's last fore sight.
  if (!checks.knownPoints.empty()) {
    // Both lists are walked once, which relies on the sights standing in set-up order. With known
    // points at set-ups 2 and 5, the first sight of set-up 3 moves next on to 5. Each further fore
    // sight of the same set-up overwrites the line, so the last one stays.
    std::size_t next = 0;
    for (std::size_t i = 0; i < reduction.sights.size() && next < checks.knownPoints.size(); ++i) {
      const SightResult& sight = reduction.sights[i];
      while (next < checks.knownPoints.size() && sight.setup && *sight.setup > checks.knownPoints[next].setup) ++next;
      if (next < checks.knownPoints.size() && sight.role == SightRole::kFore &&
          sight.setup == checks.knownPoints[next].setup) {
        checks.knownPoints[next].line = run.sights[i].line;
      }
    }
  }
  // Without this test, a run with no imbalance at all would report a sum of 0 instead of none.
  if (anyImbalance) {
    checks.accumulatedImbalance = accumulated;
    checks.accumulatedImbalanceExceeded =
        settings.maxAccumulatedImbalance && std::fabs(accumulated) > *settings.maxAccumulatedImbalance;
  }
  // The dereferences below rely on a complete run having a last set-up with an exact fore height.
  if (!reduction.complete) return checks;

  const SetupResult& last = reduction.setups.back();
  checks.closingPoint = std::string(last.foreName);
  // Counts down with an unsigned index: the test comes before the decrement, so the body sees size
  // - 1 down to 0.
  for (std::size_t i = reduction.sights.size(); i-- > 0;) {
    if (reduction.sights[i].role == SightRole::kFore) {
      checks.closingLine = run.sights[i].line;
      break;
    }
  }
  checks.closingHeight = last.foreHeight;
  checks.heightChange = ToMetres(*last.exactForeHeight - reduction.exactStartHeight);
  if (distancesKnown) checks.distance = ToMetres(distance);

  std::optional<Nanometres> exactKnown;
  const auto entry = known.find(last.foreName);
  // Tested before the known heights, so a loop gets a misclosure even from an assumed 0: closing
  // at 0.0012 m gives 1.2 mm.
  if (last.foreName == StartPointOf(run)) {
    // A loop closes on the height it was reduced from, which is the start's
    // known height when it has one (TakeKnownStart).
    checks.knownHeight = reduction.startHeight;
    checks.knownSource = entry != known.end() ? KnownSource::kKnownHeights : KnownSource::kLoop;
    checks.knownFrom = entry != known.end() ? entry->second.source : std::string("run start");
    exactKnown = reduction.exactStartHeight;
  } else if (entry != known.end()) {
    checks.knownHeight = entry->second.height;
    checks.knownSource = KnownSource::kKnownHeights;
    checks.knownFrom = entry->second.source;
    exactKnown = ToNanometres(entry->second.height);
    // Heights from an assumed 0 say nothing of a known height.
    checks.reducedFromAssumedZero = reduction.startHeightAssumed;
    // The known height stays in the result for display; emptying only the exact value prevents the
    // comparison.
    if (checks.reducedFromAssumedZero) exactKnown.reset();
  }
  if (!exactKnown) return checks;
  const Misclosure misclosure =
      CheckMisclosure(*last.exactForeHeight, *exactKnown, checks.distance, settings.toleranceMm);
  checks.misclosure = misclosure.misclosure;
  checks.allowed = misclosure.allowed;
  checks.withinTolerance = misclosure.withinTolerance;
  return checks;
}

}  // namespace Levelview
