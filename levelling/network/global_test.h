// The global test of an adjustment: r·(m0/σ0)² against the two-sided χ²(r)
// interval at a confidence, expressed as bounds of m0/σ0.
#ifndef TOLVAREN_LEVELLING_NETWORK_GLOBAL_TEST_H
#define TOLVAREN_LEVELLING_NETWORK_GLOBAL_TEST_H

#include <cstddef>

#include "levelling/network/adjustment.h"

namespace Levelling {

// redundancy > 0, 0 < confidence < 1.
GlobalTest TestGlobally(std::size_t redundancy, double m0Mm, double sigma0Mm, double confidence);

}  // namespace Levelling

#endif
