// Cuts every run into sections at its marks and makes each section one
// observation of the network.
//
// A run's marks are its start point (the first set-up's back point), its
// last fore point, and every change point whose name has a known height or
// is the start or end point of any run (a junction). Other change points
// belong to their run alone (surveys reuse names like TP1 in every run) and
// never join the network.
//
// A section whose set-ups were not all reduced (or carry a height
// difference or distance that is not a finite number, or a negative
// distance) is left out whole, with a warning naming its file and lines:
// its height difference is not known, and the run's other sections still
// are. The run's marks stay where they are, so a run cut by an unreduced
// set-up still gives the sections before and after the gap that begin and
// end at marks.
#ifndef TOLVAREN_LEVELLING_NETWORK_BUILD_NETWORK_H
#define TOLVAREN_LEVELLING_NETWORK_BUILD_NETWORK_H

#include <vector>

#include "levelling/network/network.h"
#include "levelling/network/network_input.h"

namespace Levelling {

Network BuildNetwork(const NetworkInput& input, const std::vector<KnownHeight>& known);

}  // namespace Levelling

#endif
