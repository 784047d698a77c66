// An independent reference for the tests: the same adjustment with dense
// normal equations and a dense inverse (Gauss-Jordan), straight from the
// textbook's matrix formulas. Every point must reach a known height.
#ifndef TOLVAREN_TESTS_LEVELLING_NETWORK_DENSE_REFERENCE_H
#define TOLVAREN_TESTS_LEVELLING_NETWORK_DENSE_REFERENCE_H

#include <vector>

#include "levelling/network/adjustment.h"
#include "levelling/network/network.h"
#include "levelling/network/network_input.h"

namespace Levelling {

using DenseMatrix = std::vector<std::vector<double>>;

// The inverse of a regular matrix.
DenseMatrix DenseInverse(DenseMatrix a);

struct DenseAdjustment {
  std::vector<double> heights;  // per network point
  std::vector<double> qxx;      // per network point (0 for a known one)
  std::vector<double> vMm;      // per observation
  std::vector<double> qvv;      // per observation
  double m0Mm = 0;
};

DenseAdjustment AdjustDensely(const Network& network, const std::vector<KnownHeight>& known, double sigma0Mm,
                              Weighting weighting);

}  // namespace Levelling

#endif
