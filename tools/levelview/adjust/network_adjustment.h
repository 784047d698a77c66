// The adjustment of the network that the first pass collected: the network
// built from the runs, its least-squares adjustment, and the corrections
// spread along the runs for the second pass.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_ADJUST_NETWORK_ADJUSTMENT_H
#define TOLVAREN_TOOLS_LEVELVIEW_ADJUST_NETWORK_ADJUSTMENT_H

#include <string>
#include <vector>

#include "levelling/known_heights.h"
#include "levelling/network/adjustment.h"
#include "levelling/network/network.h"
#include "levelling/network/spread_corrections.h"
#include "tools/levelview/adjust/network_collector.h"

namespace Levelview {

struct NetworkAdjustment {
  Levelling::Network network;
  Levelling::Adjustment adjustment;
  std::vector<std::vector<Levelling::SetupHeights>> heights;  // per reduced run, per set-up
};

NetworkAdjustment AdjustCollected(const NetworkCollector& collected, const KnownHeights& known,
                                  const Levelling::AdjustmentOptions& options);

// The building's and the adjustment's warnings, each a whole line for
// standard error ("FILE:LINES: warning: ...", or "warning: ..." when it is
// about no file line).
std::vector<std::string> AdjustmentWarnings(const NetworkAdjustment& result);

}  // namespace Levelview

#endif
