/*
 * Adjusts a levelling network by least squares with full matrices, making no use of their
 * sparsity. AdjustDensely numbers the points of unknown height, writes one weighted equation for
 * each observation and forms the normal matrix. DenseInverse inverts that matrix, and the inverse
 * supplies the heights as well as the cofactors of heights and residuals. Heights are in metres,
 * residuals and standard deviations in millimetres. Each connected part of the network needs a
 * known point, or the normal matrix is singular.
 */
#include "tests/levelling/network/dense_reference.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace Levelling {

// Gauss-Jordan elimination with row pivoting. The parameter is a working copy that is reduced to
// the identity, while the same row operations turn the identity into the inverse.
DenseMatrix DenseInverse(DenseMatrix a) {
  const std::size_t n = a.size();
  DenseMatrix inverse(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inverse[i][i] = 1;
  for (std::size_t column = 0; column < n; ++column) {
    std::size_t pivot = column;
    for (std::size_t row = column + 1; row < n; ++row) {
      if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) pivot = row;
    }
    // The pivot is the largest entry left in the column, so zero here means that the whole rest of
    // the column is zero.
    if (a[pivot][column] == 0) throw std::runtime_error("singular");
    std::swap(a[pivot], a[column]);
    std::swap(inverse[pivot], inverse[column]);
    // Taken before the loop, which overwrites the pivot itself; the factor below is copied for the
    // same reason.
    const double scale = 1 / a[column][column];
    for (std::size_t k = 0; k < n; ++k) {
      a[column][k] *= scale;
      inverse[column][k] *= scale;
    }
    for (std::size_t row = 0; row < n; ++row) {
      if (row == column || a[row][column] == 0) continue;
      const double factor = a[row][column];
      for (std::size_t k = 0; k < n; ++k) {
        a[row][k] -= factor * a[column][k];
        inverse[row][k] -= factor * inverse[column][k];
      }
    }
  }
  return inverse;
}

DenseAdjustment AdjustDensely(const Network& network, const std::vector<KnownHeight>& known, double sigma0Mm,
                              Weighting weighting) {
  const std::size_t points = network.points.size();
  std::vector<int> unknown(points, -1);
  std::vector<double> fixed(points, 0.0);
  std::vector<bool> isKnown(points, false);
  // A known point that is not in the network is passed over; if a name is repeated, its last
  // height counts.
  for (const KnownHeight& point : known) {
    for (std::size_t p = 0; p < points; ++p) {
      if (network.points[p] == point.name) {
        isKnown[p] = true;
        fixed[p] = point.height;
      }
    }
  }
  std::size_t n = 0;
  for (std::size_t p = 0; p < points; ++p) {
    // Unknowns are numbered in point order and known points keep -1: for A, K, B with K known the
    // numbers are 0, -1, 1.
    if (!isKnown[p]) unknown[p] = static_cast<int>(n++);
  }
  // A x = l + v with x the unknown heights; l carries the fixed heights.
  const std::size_t m = network.observations.size();
  DenseMatrix a(m, std::vector<double>(n, 0.0));
  std::vector<double> l(m);
  std::vector<double> p(m);
  for (std::size_t i = 0; i < m; ++i) {
    const NetworkObservation& o = network.observations[i];
    // The weight comes to 1000 / length or 1 / set-ups, as sigma0Mm cancels out: 250 m gives half
    // of sigma0Mm and the weight 4. Length, set-ups and sigma0Mm must be above zero.
    const double sigma = weighting == Weighting::kDistance ? sigma0Mm * std::sqrt(o.length / 1000)
                                                           : sigma0Mm * std::sqrt(static_cast<double>(o.setups));
    p[i] = (sigma0Mm * sigma0Mm) / (sigma * sigma);
    l[i] = o.heightDifference;
    // The difference is the height of to minus that of from. A rise of 2 m from a known 100 m
    // gives l = 102 for the unknown end. Adding to the coefficients, not assigning them, lets a
    // section that returns to its start cancel to zero.
    if (unknown[o.to] >= 0)
      a[i][static_cast<std::size_t>(unknown[o.to])] += 1;
    else
      l[i] -= fixed[o.to];
    if (unknown[o.from] >= 0)
      a[i][static_cast<std::size_t>(unknown[o.from])] -= 1;
    else
      l[i] += fixed[o.from];
  }
  DenseMatrix normal(n, std::vector<double>(n, 0.0));
  std::vector<double> rhs(n, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      rhs[j] += a[i][j] * p[i] * l[i];
      for (std::size_t k = 0; k < n; ++k) normal[j][k] += a[i][j] * p[i] * a[i][k];
    }
  }
  const DenseMatrix q = DenseInverse(normal);
  std::vector<double> x(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t k = 0; k < n; ++k) x[j] += q[j][k] * rhs[k];
  }
  DenseAdjustment result;
  // Known points keep their given height and a cofactor of 0; the loop fills in the others.
  result.heights = fixed;
  result.qxx.assign(points, 0.0);
  for (std::size_t pt = 0; pt < points; ++pt) {
    if (unknown[pt] < 0) continue;
    const std::size_t j = static_cast<std::size_t>(unknown[pt]);
    result.heights[pt] = x[j];
    result.qxx[pt] = q[j][j];
  }
  double vtpv = 0;
  for (std::size_t i = 0; i < m; ++i) {
    double ax = 0;
    double aqa = 0;
    for (std::size_t j = 0; j < n; ++j) {
      ax += a[i][j] * x[j];
      for (std::size_t k = 0; k < n; ++k) aqa += a[i][j] * q[j][k] * a[i][k];
    }
    const double v = (ax - l[i]) * 1000;
    result.vMm.push_back(v);
    // The cofactor of the observation less that of its adjusted value. It is zero, up to rounding,
    // for an observation that no other one checks.
    result.qvv.push_back(1 / p[i] - aqa);
    vtpv += p[i] * v * v;
  }
  // The divisor is the redundancy, for example 1 with three sections and two unknown points. There
  // must be more observations than unknowns, as the subtraction is unsigned.
  result.m0Mm = std::sqrt(vtpv / static_cast<double>(m - n));
  return result;
}

}  // namespace Levelling
