// The sparse Cholesky factorization of a symmetric positive definite matrix
// (SuiteSparse's CHOLMOD, supernodal, with the fill-reducing ordering it
// finds best among AMD and METIS), its solves, and the entries of the
// matrix's inverse on the factor's pattern (selected inversion).
#ifndef TOLVAREN_LEVELLING_NETWORK_CHOLESKY_FACTOR_H
#define TOLVAREN_LEVELLING_NETWORK_CHOLESKY_FACTOR_H

#include <cstddef>
#include <memory>
#include <vector>

namespace Levelling {

// The upper triangle of a symmetric matrix in compressed columns: the rows
// of column j, each at most j and ascending, are rows[columnStarts[j] ..
// columnStarts[j + 1]).
struct SymmetricMatrix {
  int size = 0;
  std::vector<int> columnStarts{0};
  std::vector<int> rows;
  std::vector<double> values;
};

class CholeskyFactor {
 public:
  // Orders and factors the matrix; throws std::runtime_error when it is not
  // positive definite or memory runs out.
  explicit CholeskyFactor(const SymmetricMatrix& upper);
  ~CholeskyFactor();
  CholeskyFactor(const CholeskyFactor&) = delete;
  CholeskyFactor& operator=(const CholeskyFactor&) = delete;

  // x with A·x = b. Only before InvertOnPattern.
  std::vector<double> Solve(const std::vector<double>& b) const;

  // Replaces the factor by the entries of A⁻¹ on the factor's pattern,
  // which holds the diagonal and every nonzero of A.
  void InvertOnPattern();

  // (A⁻¹)ᵢⱼ after InvertOnPattern, for i = j or a nonzero Aᵢⱼ.
  double InverseEntry(int i, int j) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Levelling

#endif
