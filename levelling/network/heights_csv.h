// Adjusted heights as CSV rows of name,height,sd_mm: the format levelview's
// --control reads, so that one adjustment's results can hold the next. A
// header row first; names are quoted (RFC 4180) where they hold a comma, a
// quote or a line break; rows end in CR LF. Parts not adjusted are left out;
// sd_mm is from m0 (empty without redundancy), 0 for a known point.
#ifndef TOLVAREN_LEVELLING_NETWORK_HEIGHTS_CSV_H
#define TOLVAREN_LEVELLING_NETWORK_HEIGHTS_CSV_H

#include <string>

#include "levelling/network/adjustment.h"
#include "levelling/network/network.h"

namespace Levelling {

std::string HeightsCsv(const Network& network, const Adjustment& adjustment);

}  // namespace Levelling

#endif
