/*
 * Walks each adjusted section from its start point's adjusted height, adding each set-up's height
 * difference plus its slice of the section's correction. Observations in the network and the
 * adjustment are matched by index, and a section's set-ups are one contiguous range of its run.
 */
#include "levelling/network/spread_corrections.h"

namespace Levelling {

std::vector<std::vector<SetupHeights>> SpreadCorrections(const NetworkInput& input, const Network& network,
                                                         const Adjustment& adjustment, Weighting weighting) {
  std::vector<std::vector<SetupHeights>> result(input.runs.size());
  for (std::size_t run = 0; run < input.runs.size(); ++run) result[run].resize(input.runs[run].setups.size());
  for (std::size_t i = 0; i < network.observations.size(); ++i) {
    const AdjustedObservation& adjusted = adjustment.observations[i];
    if (!adjusted.adjusted) continue;
    const NetworkObservation& section = network.observations[i];
    const std::vector<LevelledSetup>& setups = input.runs[section.run].setups;
    const double correction = adjusted.adjustedValue - adjusted.measured;
    // By distance, unless the section has none: then by set-ups.
    const bool byDistance = weighting == Weighting::kDistance && section.length > 0;
    // The running height starts from an adjusted mark, so no correction is due yet and the first
    // back point's share is 0.
    double height = adjustment.points[section.from].height;
    double along = 0;
    double share = 0;
    for (std::size_t k = section.firstSetup; k < section.firstSetup + section.setups; ++k) {
      SetupHeights& out = result[section.run][k];
      const LevelledSetup& setup = setups[k];
      out.back = height;
      out.backCorrection = share;
      along += byDistance ? setup.backDistance + setup.foreDistance : 1.0;
      // Cumulative, not per set-up: a 3 mm correction over set-ups of 10, 20 and 30 m gives 0.5,
      // 1.5 and 3 mm.
      const double nextShare = correction * along / (byDistance ? section.length : section.setups);
      // Only the increase is added, as height already contains the earlier share.
      height += setup.heightDifference + (nextShare - share);
      share = nextShare;
      out.fore = height;
      out.foreCorrection = share;
    }
    // The last fore point is the mark itself: its adjusted height exactly.
    result[section.run][section.firstSetup + section.setups - 1].fore = adjustment.points[section.to].height;
  }
  return result;
}

}  // namespace Levelling
