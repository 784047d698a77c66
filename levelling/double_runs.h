// Forward and return runs: two runs between the same two marks in opposite
// directions (A to B and B to A) level the same difference of height, once
// with each sign, so the sum of their height differences should be near
// zero. It is allowed the tolerance times the square root of the mean of
// their lengths in kilometres, and the verdict compares the two figures to
// a tenth of a millimetre, as they are printed.
#ifndef TOLVAREN_LEVELLING_DOUBLE_RUNS_H
#define TOLVAREN_LEVELLING_DOUBLE_RUNS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Levelview {

// What the comparison needs of a run: its marks, its difference of height
// (closing height - start height) and its length. A run that could not be
// reduced to its end has no difference of height and is not compared.
struct RunEnds {
  std::string from;                    // the run's starting point
  std::string to;                      // its closing point
  std::optional<double> heightChange;  // metres
  std::optional<double> distance;      // metres; none when a distance is missing
};

struct DoubleRun {
  std::size_t forward = 0;        // index of the earlier run in the list given
  std::size_t back = 0;           // index of the later run, from its `to` to its `from`
  double discrepancy = 0;         // the sum of both height differences, metres, to a tenth of a millimetre
  std::optional<double> allowed;  // metres, to a tenth of a millimetre; none without both lengths
  std::optional<bool> withinTolerance;
};

// Pairs the runs of `runs` (in their order) into forward and return runs:
// each run with the first earlier one still unpaired that goes the opposite
// way between the same two marks. Loops (from == to) are not paired. In the
// order of the later runs.
std::vector<DoubleRun> CompareDoubleRuns(const std::vector<RunEnds>& runs, double toleranceMm);

}  // namespace Levelview

#endif
