// The surveyor's checks of one reduced run: the sums of the readings against
// the change of height (the arithmetic check), the run's length, the balance
// of back and fore distances, the spread of paired set-ups, and the
// misclosure at the run's closing point and at every change point with a
// known height, against their allowed sizes.
#ifndef TOLVAREN_LEVELLING_RUN_CHECKS_H
#define TOLVAREN_LEVELLING_RUN_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "levelling/known_heights.h"
#include "levelling/reduction.h"

namespace Levelview {

struct CheckSettings {
  // Allowed misclosure in millimetres per square root of the run's length in
  // kilometres (`--tolerance MM`).
  double toleranceMm = 12.0;
  // Set-ups whose back and fore distances differ by more than this many
  // metres are flagged (`--max-imbalance M`); none: no set-up is flagged.
  std::optional<double> maxImbalance;
  // Paired set-ups whose two pairs' height differences differ by more than
  // this many millimetres are flagged (`--max-spread MM`); none: no set-up
  // is flagged.
  std::optional<double> maxSpreadMm = std::nullopt;
  // A run whose accumulated back - fore distance imbalance exceeds this many
  // metres in size is flagged (`--max-accumulated-imbalance M`).
  std::optional<double> maxAccumulatedImbalance = std::nullopt;
};

enum class KnownSource { kNone, kKnownHeights, kLoop };

struct SetupCheck {
  std::optional<double> imbalance;             // back - fore distance, metres
  std::optional<double> accumulatedImbalance;  // sum of imbalances up to this set-up
  bool imbalanceExceeded = false;              // |imbalance| > CheckSettings::maxImbalance
  bool spreadExceeded = false;                 // |pair spread| > CheckSettings::maxSpreadMm
};

// The misclosure at a change point along the run that has a known height:
// its reduced height against the known one, allowed the tolerance over the
// run's length up to that point, by the same rules as the closing point's.
struct KnownPointCheck {
  std::size_t setup = 0;  // the set-up whose fore point it is (index into RunReduction::setups)
  std::int32_t line = 0;  // the line of that set-up's last fore sight
  std::string point;
  double height = 0;  // reduced, metres
  double knownHeight = 0;
  std::string knownFrom;           // KnownHeight::source
  std::optional<double> distance;  // along the run up to the point, metres; none when a distance is missing
  double misclosure = 0;           // height - knownHeight, to a tenth of a millimetre
  std::optional<double> allowed;   // to a tenth of a millimetre
  std::optional<bool> withinTolerance;
};

struct RunChecks {
  std::size_t setups = 0;
  std::size_t reducedSetups = 0;
  // Sums over the reduced set-ups of the mean back and mean fore readings,
  // and their difference, which must equal closingHeight - startHeight;
  // made exactly in whole nanometres (reduction.h), like the heights.
  double sumBack = 0;
  double sumFore = 0;
  double riseMinusFall = 0;            // sumBack - sumFore
  std::optional<double> heightChange;  // closingHeight - startHeight (complete runs)
  // Sum of the set-ups' mean back and mean fore distances, metres; none when
  // a set-up lacks a distance or the run is not complete.
  std::optional<double> distance;
  std::vector<SetupCheck> setupChecks;         // one per RunReduction::setups
  std::optional<double> accumulatedImbalance;  // over the whole run
  std::size_t imbalancesExceeded = 0;
  // |accumulatedImbalance| > CheckSettings::maxAccumulatedImbalance.
  bool accumulatedImbalanceExceeded = false;
  // Paired set-ups whose spread exceeds CheckSettings::maxSpreadMm, and the
  // largest spread of the run in size (mm; none without a paired set-up).
  std::size_t spreadsExceeded = 0;
  std::optional<double> largestSpreadMm;
  // The run's last fore point and its reduced height (complete runs only),
  // and the line of its last fore reading.
  std::string closingPoint;
  std::int32_t closingLine = 0;
  std::optional<double> closingHeight;
  std::optional<double> knownHeight;
  KnownSource knownSource = KnownSource::kNone;
  std::string knownFrom;  // KnownHeight::source, or "run start" for a loop
  // closingHeight - knownHeight, and the allowed size, in metres, both to a
  // tenth of a millimetre as every format prints them: the verdict compares
  // these two figures, so that it agrees with what is printed beside it.
  std::optional<double> misclosure;
  std::optional<double> allowed;
  std::optional<bool> withinTolerance;
  // The closing point has a known height, but the run was reduced from an
  // assumed 0: the two are not compared, and there is no misclosure.
  bool reducedFromAssumedZero = false;
  // The change points before the closing point that have a known height, in
  // run order; none for a run reduced from an assumed 0.
  std::vector<KnownPointCheck> knownPoints;
  std::size_t knownPointsOutside = 0;  // of knownPoints, outside the tolerance
  // Where the start height comes from when the file gives none or another:
  // KnownStart::from, set by the caller. Empty: from the file.
  std::string startFrom;
};

struct KnownStart {
  std::string from;  // the known height's source; empty when it is the file's, or none is known
  std::optional<ReductionWarning> warning;
};

// Makes the known height of the run's starting point (StartPointOf), when
// it has one, the height the run is reduced from. Says where it came from
// when the file gives none or another, with a warning at the run start's
// line when the file's start height differs from the known one by more than
// a tenth of a millimetre.
KnownStart TakeKnownStart(RunInput& run, const KnownHeights& known);

// Checks a run that ReduceRun reduced from `run`. A run that ends on its
// starting point (a loop) closes on the height it was reduced from; another
// closes on its closing point's height in `known`, unless it was reduced
// from an assumed 0. Misclosure and tolerance need a complete run; the
// change points with a known height are checked as far as the run is
// reduced.
RunChecks CheckRun(const RunInput& run, const RunReduction& reduction, const KnownHeights& known,
                   const CheckSettings& settings);

}  // namespace Levelview

#endif
