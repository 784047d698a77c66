/*
 * Keeps one CHOLMOD factor that goes through two phases. The constructor copies the matrix into
 * CHOLMOD's form, orders and factors it, and builds the tables that lead from an original index to
 * its permuted position and from there to its supernode. Solve needs the factor itself;
 * InvertOnPattern overwrites the same values with entries of the inverse, and from then on Solve
 * throws and InverseEntry answers.
 */
#include "levelling/network/cholesky_factor.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "levelling/network/selected_inversion.h"

namespace Levelling {

struct CholeskyFactor::State {
  cholmod_common common{};
  cholmod_factor* factor = nullptr;
  std::vector<int> positionOf;  // permuted position of each original index
  std::vector<int> columnSuper;
  bool inverted = false;

  State() { cholmod_start(&common); }
  ~State() {
    // The factor is freed before cholmod_finish, since freeing it still needs the common.
    if (factor != nullptr) cholmod_free_factor(&factor, &common);
    cholmod_finish(&common);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void Check(bool ok, const char* what) const {
    // CHOLMOD's errors are negative and its warnings positive, so this test lets warnings pass.
    if (!ok || common.status < CHOLMOD_OK) {
      throw std::runtime_error(std::string("sparse Cholesky: ") + what + " failed (CHOLMOD status " +
                               std::to_string(common.status) + ")");
    }
  }
};

CholeskyFactor::CholeskyFactor(const SymmetricMatrix& upper) : state_(std::make_unique<State>()) {
  cholmod_common& common = state_->common;
  // InvertSupernodalFactor accepts nothing but a supernodal LL' factor, so both settings are
  // forced here rather than left to CHOLMOD's choice.
  common.supernodal = CHOLMOD_SUPERNODAL;
  common.final_ll = 1;
  const std::size_t n = static_cast<std::size_t>(upper.size);
  // The three ones say that the columns are sorted, that they are packed, and that only the upper
  // triangle is stored.
  cholmod_sparse* matrix = cholmod_allocate_sparse(n, n, upper.values.size(), 1, 1, 1, CHOLMOD_REAL, &common);
  state_->Check(matrix != nullptr, "allocation");
  std::copy(upper.columnStarts.begin(), upper.columnStarts.end(), static_cast<int*>(matrix->p));
  std::copy(upper.rows.begin(), upper.rows.end(), static_cast<int*>(matrix->i));
  std::copy(upper.values.begin(), upper.values.end(), static_cast<double*>(matrix->x));
  state_->factor = cholmod_analyze(matrix, &common);
  const bool analysed = state_->factor != nullptr;
  if (analysed) cholmod_factorize(matrix, state_->factor, &common);
  // The copy is freed before the checks below, which may throw; the factor belongs to State and is
  // released there.
  cholmod_free_sparse(&matrix, &common);
  state_->Check(analysed, "ordering");
  // A matrix that is not positive definite is only a warning to CHOLMOD, with a positive status,
  // so the status must be compared with CHOLMOD_OK itself.
  state_->Check(common.status == CHOLMOD_OK, "factorization (the matrix is not positive definite)");

  const cholmod_factor& factor = *state_->factor;
  const int* perm = static_cast<const int*>(factor.Perm);
  state_->positionOf.resize(n);
  // Perm gives the original index at each permuted position; this stores the reverse. If Perm is
  // 2, 0, 1, positionOf becomes 1, 2, 0.
  for (std::size_t k = 0; k < n; ++k) state_->positionOf[static_cast<std::size_t>(perm[k])] = static_cast<int>(k);
  const int* super = static_cast<const int*>(factor.super);
  state_->columnSuper.resize(n);
  for (std::size_t s = 0; s < factor.nsuper; ++s) {
    for (int k = super[s]; k < super[s + 1]; ++k)
      state_->columnSuper[static_cast<std::size_t>(k)] = static_cast<int>(s);
  }
}

CholeskyFactor::~CholeskyFactor() = default;

std::vector<double> CholeskyFactor::Solve(const std::vector<double>& b) const {
  if (state_->inverted) throw std::logic_error("sparse Cholesky: solve after inversion");
  cholmod_common& common = state_->common;
  const std::size_t n = b.size();
  cholmod_dense* rhs = cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &common);
  state_->Check(rhs != nullptr, "allocation");
  std::copy(b.begin(), b.end(), static_cast<double*>(rhs->x));
  cholmod_dense* x = cholmod_solve(CHOLMOD_A, state_->factor, rhs, &common);
  cholmod_free_dense(&rhs, &common);
  state_->Check(x != nullptr, "solve");
  const double* values = static_cast<const double*>(x->x);
  std::vector<double> result(values, values + n);
  cholmod_free_dense(&x, &common);
  return result;
}

void CholeskyFactor::InvertOnPattern() {
  // A second pass would take the inverse for a factor, so repeated calls do nothing.
  if (!state_->inverted) InvertSupernodalFactor(*state_->factor);
  state_->inverted = true;
}

double CholeskyFactor::InverseEntry(int i, int j) const {
  if (!state_->inverted) throw std::logic_error("sparse Cholesky: inverse entry before inversion");
  int row = state_->positionOf[static_cast<std::size_t>(i)];
  int column = state_->positionOf[static_cast<std::size_t>(j)];
  // Only the lower triangle is stored, and the permutation can turn a pair around; by symmetry the
  // swapped entry has the same value.
  if (row < column) std::swap(row, column);
  const cholmod_factor& factor = *state_->factor;
  const int s = state_->columnSuper[static_cast<std::size_t>(column)];
  const int* super = static_cast<const int*>(factor.super);
  const int* pi = static_cast<const int*>(factor.pi);
  const int* px = static_cast<const int*>(factor.px);
  const int* rows = static_cast<const int*>(factor.s) + pi[s];
  const int rowCount = pi[s + 1] - pi[s];
  const int* at = std::lower_bound(rows, rows + rowCount, row);
  if (at == rows + rowCount || *at != row) throw std::logic_error("sparse Cholesky: entry off the factor's pattern");
  const double* values = static_cast<const double*>(factor.x) + px[s];
  // Blocks are column-major with rowCount values per column: with 5 rows, column 2 of the
  // supernode and row slot 3 give offset 13.
  return values[static_cast<std::size_t>(column - super[s]) * static_cast<std::size_t>(rowCount) +
                static_cast<std::size_t>(at - rows)];
}

}  // namespace Levelling
