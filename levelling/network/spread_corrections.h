// Adjusted heights along the runs: each section's correction (adjusted -
// measured height difference) is spread along its set-ups in proportion to
// distance (or, with the set-up weighting, to the number of set-ups), so
// every change point gets an adjusted height. An intermediate sight shares
// its set-up's back point correction: add SetupHeights::backCorrection to
// its reduced height.
#ifndef TOLVAREN_LEVELLING_NETWORK_SPREAD_CORRECTIONS_H
#define TOLVAREN_LEVELLING_NETWORK_SPREAD_CORRECTIONS_H

#include <optional>
#include <vector>

#include "levelling/network/adjustment.h"
#include "levelling/network/network.h"
#include "levelling/network/network_input.h"

namespace Levelling {

// One set-up's adjusted heights, none where its section was not adjusted.
struct SetupHeights {
  std::optional<double> back;  // metres
  std::optional<double> fore;
  double backCorrection = 0;  // the share of the section's correction at the back and fore points, metres
  double foreCorrection = 0;
};

// Per run of `input`, per set-up.
std::vector<std::vector<SetupHeights>> SpreadCorrections(const NetworkInput& input, const Network& network,
                                                         const Adjustment& adjustment, Weighting weighting);

}  // namespace Levelling

#endif
