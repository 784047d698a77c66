// The connected parts of a network: points joined by observations.
#ifndef TOLVAREN_LEVELLING_NETWORK_COMPONENTS_H
#define TOLVAREN_LEVELLING_NETWORK_COMPONENTS_H

#include <cstdint>
#include <vector>

#include "levelling/network/network.h"

namespace Levelling {

// The part of each point, numbered 0, 1, ... in the order of the parts'
// first points; observations with use[i] false join nothing.
std::vector<std::uint32_t> ComponentOfEachPoint(std::size_t pointCount,
                                                const std::vector<NetworkObservation>& observations,
                                                const std::vector<bool>& use);

}  // namespace Levelling

#endif
