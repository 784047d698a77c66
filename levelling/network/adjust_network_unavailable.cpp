// The network adjustment of a build without the sparse solver: everything
// else of the network is there, the adjustment itself is not.
#include <stdexcept>

#include "levelling/network/adjust_network.h"

namespace Levelling {

Adjustment AdjustNetwork(const Network& /*network*/, const std::vector<KnownHeight>& /*known*/,
                         const AdjustmentOptions& /*options*/, const std::vector<KnownHeight>& /*approximate*/) {
  throw std::logic_error("this build has no network adjustment");
}

bool NetworkAdjustmentBuilt() { return false; }

}  // namespace Levelling
