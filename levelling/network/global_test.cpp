/*
 * Scales the χ² quantiles by 1/r and takes their roots, so that m0/σ0 can be compared with the
 * bounds directly.
 */
#include "levelling/network/global_test.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>

#include "levelling/network/adjustment_formulas.h"

namespace Levelling {

GlobalTest TestGlobally(std::size_t redundancy, double m0Mm, double sigma0Mm, double confidence) {
  const double r = static_cast<double>(redundancy);
  const boost::math::chi_squared distribution(r);
  // The probability left outside is split evenly: a confidence of 0.95 leaves 0.025 on each side.
  const double tail = (1 - confidence) / 2;
  GlobalTest test;
  test.statistic = GlobalTestStatistic(redundancy, m0Mm, sigma0Mm);
  test.lowerRatio = std::sqrt(boost::math::quantile(distribution, tail) / r);
  // The complement avoids forming 1 - tail, which loses digits when the tail is small.
  test.upperRatio = std::sqrt(boost::math::quantile(boost::math::complement(distribution, tail)) / r);
  const double ratio = m0Mm / sigma0Mm;
  test.passed = ratio >= test.lowerRatio && ratio <= test.upperRatio;
  return test;
}

}  // namespace Levelling
