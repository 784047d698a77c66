// Height-of-collimation reduction of one levelling run: the heights of its
// points from the staff readings, grouped into instrument set-ups.
//
// A set-up with unnumbered labels (BS, FS) begins with its back sight and ends
// with its fore sight; intermediates (IS) and fixed points (FIX) stand
// between. A set-up with numbered labels (BS1, BS2, FS1, FS2) is complete
// once it holds two back and two fore readings in one of the orders BFFB,
// FBBF, BFBF, BBFF or FFBB; the first back reading pairs with the first fore
// reading, the second with the second. Height of collimation = height of the
// back point + mean back reading; the fore point's height = collimation -
// mean fore reading, and the fore point is the next set-up's back point. An
// intermediate's or fixed point's height = collimation - its reading.
//
// A sequence that does not fit these rules is never reduced by a guess: it
// gives a warning with its file line, the set-up it belongs to is not
// reduced, and from there on the run has no heights (the chain of heights is
// broken). Sums and distances of the set-ups are still given.
//
// Readings, distances and heights are added and taken away in whole
// nanometres (Nanometres): a level file gives them to a few decimals of a
// metre, so every sum and difference is exact, and two equal quantities (the
// sum of the readings and the change of height) give the same double and
// print the same.
#ifndef TOLVAREN_LEVELLING_REDUCTION_H
#define TOLVAREN_LEVELLING_REDUCTION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Levelview {

// A length in whole nanometres.
using Nanometres = std::int64_t;

// The largest size of a length that ToNanometres takes, in metres: no
// reading, distance or height of a level file comes near it.
constexpr double kMostMetres = 1e6;

// `metres` in whole nanometres, exact for a value with up to nine decimals;
// none for a value that is not a finite number or not below kMostMetres in
// size.
std::optional<Nanometres> ToNanometres(double metres);

// The double nearest to `length` in metres.
double ToMetres(Nanometres length);

// One sight as the file gives it. Its texts are views into the caller's
// records, which must outlive the input and the reduction made of it.
struct SightInput {
  std::int32_t line = 0;           // file line, first line 1
  std::string_view name;           // point name, trailing spaces trimmed
  std::string_view label;          // label text as in the file (spaces around it are ignored)
  std::optional<double> reading;   // value A, metres
  std::optional<double> distance;  // value B, metres
};

// One run: its starting point and its sights in file order.
struct RunInput {
  std::int32_t startLine = 0;         // line of the run start (0: none)
  std::string_view startName;         // empty: the first back sight's point starts the run
  std::optional<double> startHeight;  // none: the run is reduced from 0
  bool pairedFlag = false;            // the plug-in's paired-procedure flag for the run
  std::vector<SightInput> sights;
};

// A problem with a file line: the line and what is wrong. The text embeds
// point names and labels as RunInput gives them (levelview gives UTF-8).
struct ReductionWarning {
  std::int32_t line = 0;
  std::string text;
};

// What a sight's label makes of it: IS and FIX labels are intermediates.
enum class SightRole { kBack, kFore, kIntermediate, kOther };

// The result for one sight, in the order of RunInput::sights.
struct SightResult {
  SightRole role = SightRole::kOther;
  std::optional<double> height;      // metres; none when it cannot be reduced
  std::optional<std::size_t> setup;  // index into RunReduction::setups
  std::optional<double> alongRun;    // metres from the run's start, for a profile
  bool changePoint = false;          // the fore point of a set-up that is not the run's last
};

struct SetupResult {
  std::int32_t firstLine = 0;
  std::int32_t lastLine = 0;
  bool paired = false;        // numbered labels
  bool reduced = false;       // heights computed (false after a warning or a broken chain)
  std::string_view backName;  // views into the RunInput's texts
  std::string_view foreName;
  // Means of the back and fore readings and distances; none where a reading
  // or distance is missing or the set-up does not fit.
  std::optional<double> meanBack;
  std::optional<double> meanFore;
  std::optional<double> backDistance;
  std::optional<double> foreDistance;
  std::optional<double> pairSpreadMm;  // paired: first pair difference - second, mm
  std::optional<double> backHeight;
  std::optional<double> collimation;
  std::optional<double> foreHeight;
  std::optional<double> imbalance;  // backDistance - foreDistance, metres
  // The same means and the fore point's height in whole nanometres, from
  // which the doubles above are made: sums over set-ups are made of these.
  std::optional<Nanometres> exactMeanBack;
  std::optional<Nanometres> exactMeanFore;
  std::optional<Nanometres> exactBackDistance;
  std::optional<Nanometres> exactForeDistance;
  std::optional<Nanometres> exactForeHeight;
};

enum class Procedure { kNone, kSingle, kPaired, kMixed };

struct RunReduction {
  double startHeight = 0;                  // the given start height, or 0
  Nanometres exactStartHeight = 0;         // the same in whole nanometres
  bool startHeightAssumed = false;         // no start height given: reduced from 0
  Procedure procedure = Procedure::kNone;  // decided by the labels
  bool flagDisagrees = false;              // the plug-in's paired flag says otherwise
  bool complete = false;                   // every set-up reduced and at least one
  std::vector<SightResult> sights;
  std::vector<SetupResult> setups;
  std::vector<ReductionWarning> warnings;  // in line order
};

// Reduces one run. `cutShort`: its sights end before the run did (the
// import was cancelled), so a set-up still open at their end is not
// reduced, without a warning: its other sights were never read.
RunReduction ReduceRun(const RunInput& run, bool cutShort = false);

// The name of the run's starting point: the run start's, or when the file
// gives none, the point of the first sight labelled as a back sight.
std::string_view StartPointOf(const RunInput& run);

// "single", "paired", "mixed" or "none".
const char* ProcedureName(Procedure procedure);

}  // namespace Levelview

#endif
