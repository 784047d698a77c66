// The sparse factor's solve and selected inversion against a dense inverse.
#include "levelling/network/cholesky_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/levelling/network/dense_reference.h"

namespace Levelling {
namespace {

// A weighted graph Laplacian with a positive diagonal added at a few
// points: the normal matrix of a levelling network with known points.
struct RandomMatrix {
  // Both triangles in full, for the dense inverse.
  DenseMatrix dense;
  // The same matrix by columns, with only the nonzero entries on and above the diagonal.
  SymmetricMatrix upper;
};

// Builds the dense matrix first and then copies its upper triangle into column form, so both hold
// identical values. The same seed repeats the same sequence of draws.
RandomMatrix RandomNormalMatrix(unsigned seed, int size, int edges) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, size - 1);
  std::uniform_real_distribution<double> weight(0.2, 5.0);
  const std::size_t n = static_cast<std::size_t>(size);
  RandomMatrix m;
  m.dense.assign(n, std::vector<double>(n, 0.0));
  auto join = [&](int a, int b) {
    // A point joined to itself would add and subtract the weight in the same cell, so such a pair
    // is passed over.
    if (a == b) return;
    const double p = weight(random);
    const std::size_t i = static_cast<std::size_t>(a);
    const std::size_t j = static_cast<std::size_t>(b);
    m.dense[i][i] += p;
    m.dense[j][j] += p;
    m.dense[i][j] -= p;
    m.dense[j][i] -= p;
  };
  // The chain links every point to the next, so the graph is connected whatever the random edges
  // are.
  for (int k = 1; k < size; ++k) join(k - 1, k);
  for (int k = 0; k < edges; ++k) join(pick(random), pick(random));
  // Joins alone leave every row with the sum zero, which makes the matrix singular. The extra
  // weight on the diagonal cures that; for size 12 the step is 5 and points 0, 5 and 10 get it.
  for (std::size_t k = 0; k < n; k += n / 3 + 1) m.dense[k][k] += weight(random);
  m.upper.size = size;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i <= j; ++i) {
      // An exact test is enough: a pair never joined stays at 0.0, and joins only ever subtract
      // from entries off the diagonal, so these cannot cancel.
      if (m.dense[i][j] == 0) continue;
      m.upper.rows.push_back(static_cast<int>(i));
      m.upper.values.push_back(m.dense[i][j]);
    }
    // Stores where the column ends, which is where the next one starts; the leading 0 must already
    // be in columnStarts.
    m.upper.columnStarts.push_back(static_cast<int>(m.upper.rows.size()));
  }
  return m;
}

struct MatrixCase {
  unsigned seed;
  int size;
  int edges;
};

class SelectedInversion : public testing::TestWithParam<MatrixCase> {};

TEST_P(SelectedInversion, MatchesTheDenseInverseOnThePattern) {
  const MatrixCase& c = GetParam();
  const RandomMatrix m = RandomNormalMatrix(c.seed, c.size, c.edges);
  const DenseMatrix inverse = DenseInverse(m.dense);
  CholeskyFactor factor(m.upper);

  std::vector<double> b(static_cast<std::size_t>(c.size));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<double>(i % 7) - 3;
  const std::vector<double> x = factor.Solve(b);
  for (std::size_t i = 0; i < b.size(); ++i) {
    double expected = 0;
    for (std::size_t k = 0; k < b.size(); ++k) expected += inverse[i][k] * b[k];
    // The tolerance is relative for large values and absolute near zero.
    EXPECT_NEAR(x[i], expected, 1e-9 * (1 + std::fabs(expected)));
  }

  // The entries of the inverse are read after this call, and only at positions stored in the upper
  // triangle.
  factor.InvertOnPattern();
  for (int j = 0; j < c.size; ++j) {
    for (int k = m.upper.columnStarts[static_cast<std::size_t>(j)];
         k < m.upper.columnStarts[static_cast<std::size_t>(j) + 1]; ++k) {
      const int i = m.upper.rows[static_cast<std::size_t>(k)];
      const double expected = inverse[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      EXPECT_NEAR(factor.InverseEntry(i, j), expected, 1e-9 * (1 + std::fabs(expected))) << i << "," << j;
      // Exact equality: swapping the indices must give the same number, not merely a close one.
      EXPECT_EQ(factor.InverseEntry(i, j), factor.InverseEntry(j, i));
    }
  }
}

// Small and large enough for supernodes of many columns and deep trees.
INSTANTIATE_TEST_SUITE_P(Random, SelectedInversion,
                         testing::Values(MatrixCase{1, 12, 10}, MatrixCase{2, 80, 150}, MatrixCase{3, 300, 900},
                                         MatrixCase{4, 400, 100}));

}  // namespace
}  // namespace Levelling
