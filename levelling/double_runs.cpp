/*
 * Walks the runs once in list order, keeping those still without a partner in a map keyed by their
 * two marks, and looks each new run up under its marks reversed. A match is summed in whole
 * nanometres, rounded to tenths of a millimetre and, when both lengths are present, judged against
 * the tolerance for their mean length.
 */
#include "levelling/double_runs.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>

#include "levelling/misclosure.h"
#include "levelling/reduction.h"

namespace Levelview {

std::vector<DoubleRun> CompareDoubleRuns(const std::vector<RunEnds>& runs, double toleranceMm) {
  constexpr double kTenthsPerMetre = 1e4;
  std::vector<DoubleRun> pairs;
  // The runs not yet paired, by their marks (from, to), earliest first.
  std::map<std::pair<std::string, std::string>, std::deque<std::size_t>> unpaired;
  for (std::size_t later = 0; later < runs.size(); ++later) {
    const RunEnds& back = runs[later];
    if (!back.heightChange || back.from == back.to) continue;
    const auto opposite = unpaired.find(std::make_pair(back.to, back.from));
    // An entry stays in the map after its last run is taken, so an empty queue also means no
    // partner. With runs A-B, A-B, B-A, the third pairs with the first.
    if (opposite == unpaired.end() || opposite->second.empty()) {
      unpaired[std::make_pair(back.from, back.to)].push_back(later);
      continue;
    }
    const std::size_t earlier = opposite->second.front();
    opposite->second.pop_front();
    const RunEnds& forward = runs[earlier];
    DoubleRun pair;
    pair.forward = earlier;
    pair.back = later;
    // Height differences are whole nanometres (reduction.h): their sum is exact.
    const std::optional<Nanometres> first = ToNanometres(*forward.heightChange);
    const std::optional<Nanometres> second = ToNanometres(*back.heightChange);
    if (!first || !second) continue;
    // The signs are opposite, so adding compares: +1.23456 m and -1.23400 m leave 560000 nm, 6
    // tenths, 0.0006 m.
    const std::int64_t discrepancy = TenthsOfMillimetre(*first + *second);
    pair.discrepancy = static_cast<double>(discrepancy) / kTenthsPerMetre;
    if (forward.distance && back.distance) {
      const std::int64_t allowed = AllowedTenths(toleranceMm, (*forward.distance + *back.distance) / 2);
      pair.allowed = static_cast<double>(allowed) / kTenthsPerMetre;
      pair.withinTolerance = std::abs(discrepancy) <= allowed;
    }
    pairs.push_back(pair);
  }
  return pairs;
}

}  // namespace Levelview
