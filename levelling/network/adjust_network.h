// Least-squares adjustment of a levelling network's height differences.
//
// Each observation is weighted by p = (σ0/σ)² with σ = σ0·√km (or √set-ups).
// Points with known heights are held fixed. A part of the network that
// reaches no known height is not adjusted and a warning names its points;
// with no known height at all and the free option, each part is adjusted
// with the mean of its points' approximate heights kept (minimum
// constraint): one point is held to make the normal matrix regular, and the
// result is moved to the mean datum (an S-transformation), which needs one
// more solve for the cofactors.
//
// The normal matrix is factored once (sparse Cholesky); the cofactors of all
// heights, and of the pairs joined by an observation, come from the
// factor's selected inversion, never from a dense inverse.
#ifndef TOLVAREN_LEVELLING_NETWORK_ADJUST_NETWORK_H
#define TOLVAREN_LEVELLING_NETWORK_ADJUST_NETWORK_H

#include <vector>

#include "levelling/network/adjustment.h"
#include "levelling/network/network.h"
#include "levelling/network/network_input.h"

namespace Levelling {

// `approximate`: heights a free adjustment starts from (say, the runs'
// start values); each part's approximate heights are carried along its
// observations from the first of its points that has one (else from its
// first point at 0). Unused with known heights.
Adjustment AdjustNetwork(const Network& network, const std::vector<KnownHeight>& known,
                         const AdjustmentOptions& options, const std::vector<KnownHeight>& approximate = {});

// Whether this build adjusts networks. A build without the sparse solver
// (TOLVAREN_NETWORK_ADJUSTMENT off, as for Windows, where SuiteSparse has
// no MinGW-w64 package) has everything else of the network, and an
// AdjustNetwork that throws std::logic_error.
bool NetworkAdjustmentBuilt();

}  // namespace Levelling

#endif
