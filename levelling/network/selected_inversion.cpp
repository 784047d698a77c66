/*
 * Replaces the values of a supernodal factor L by the entries of the inverse Z on L's pattern, in
 * place. Supernodes are taken from last to first, because the part of Z that belongs to the rows
 * below a supernode lies in later supernodes, which by then hold inverse values. GatherZii
 * collects that part into a dense block, and BLAS and LAPACK combine it with the supernode's own
 * columns of L. The result is in the factor's permuted order and fills the lower triangle only.
 */
#include "levelling/network/selected_inversion.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

extern "C" {
// BLAS and LAPACK (Fortran interfaces, with the hidden lengths of the
// character arguments).
void dtrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void dsymm_(const char* side, const char* uplo, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* b, const int* ldb, const double* beta, double* c, const int* ldc, std::size_t,
            std::size_t);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t, std::size_t);
void dtrtri_(const char* uplo, const char* diag, const int* n, double* a, const int* lda, int* info, std::size_t,
             std::size_t);
void dlauum_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
}

namespace Levelling {
namespace {

// The supernodal layout of a CHOLMOD factor (int version).
struct Supernodes {
  // Holds pointers into the factor and copies nothing, so writing through Block changes the factor
  // itself.
  explicit Supernodes(cholmod_factor& factor)
      : count(static_cast<int>(factor.nsuper)),
        firstColumn(static_cast<const int*>(factor.super)),
        rowStart(static_cast<const int*>(factor.pi)),
        valueStart(static_cast<const int*>(factor.px)),
        rows(static_cast<const int*>(factor.s)),
        values(static_cast<double*>(factor.x)) {}

  int Columns(int s) const { return firstColumn[s + 1] - firstColumn[s]; }
  // The rows of a supernode include those of its own diagonal block, which come first; the rest
  // lie below it.
  int Rows(int s) const { return rowStart[s + 1] - rowStart[s]; }
  const int* RowsOf(int s) const { return rows + rowStart[s]; }
  double* Block(int s) const { return values + valueStart[s]; }

  int count;
  const int* firstColumn;
  const int* rowStart;
  const int* valueStart;
  const int* rows;
  double* values;
};

// The lower triangle of Z_II (m × m, column-major) from the supernodes that
// hold the columns of `below` (the rows under a supernode's diagonal block).
void GatherZii(const Supernodes& super, const std::vector<int>& columnSuper, const int* below, int m,
               std::vector<int>& position, double* zii) {
  int a = 0;
  while (a < m) {
    // Neighbouring rows that are columns of the same supernode p are handled as one group, so that
    // the search for row positions is done once per group.
    const int p = columnSuper[static_cast<std::size_t>(below[a])];
    int groupEnd = a + 1;
    while (groupEnd < m && columnSuper[static_cast<std::size_t>(below[groupEnd])] == p) ++groupEnd;
    // Where rows below[a..m) stand in supernode p (all of them are there).
    const int* pRows = super.RowsOf(p);
    const int* pEnd = pRows + super.Rows(p);
    // The first rows of p are its own columns in order, so the slot of below[a] is known without a
    // search: with first column 4, row 6 is in slot 2. Both row lists ascend, so the cursor only
    // moves forward.
    const int* cursor = pRows + (below[a] - super.firstColumn[p]);
    for (int b = a; b < m; ++b) {
      cursor = std::lower_bound(cursor, pEnd, below[b]);
      if (cursor == pEnd || *cursor != below[b]) throw std::logic_error("selected inversion: a row is off the pattern");
      position[static_cast<std::size_t>(b)] = static_cast<int>(cursor - pRows);
    }
    const double* pBlock = super.Block(p);
    const std::size_t pLeading = static_cast<std::size_t>(super.Rows(p));
    // Each column is filled from its diagonal down. What stands above is left from earlier
    // supernodes and does no harm, because dsymm_ is told to read the lower triangle only.
    for (int column = a; column < groupEnd; ++column) {
      const double* z = pBlock + static_cast<std::size_t>(below[column] - super.firstColumn[p]) * pLeading;
      double* out = zii + static_cast<std::size_t>(column) * static_cast<std::size_t>(m);
      for (int b = column; b < m; ++b) out[b] = z[position[static_cast<std::size_t>(b)]];
    }
    a = groupEnd;
  }
}

}  // namespace

void InvertSupernodalFactor(cholmod_factor& factor) {
  // The casts in Supernodes rely on int indices, and the formulas below hold for LL' and not for
  // LDL'.
  if (factor.is_super == 0 || factor.is_ll == 0 || factor.itype != CHOLMOD_INT) {
    throw std::logic_error("selected inversion needs a supernodal LL' factor");
  }
  const Supernodes super(factor);
  std::vector<int> columnSuper(factor.n);
  int maxRows = 0;
  int maxColumns = 0;
  for (int s = 0; s < super.count; ++s) {
    for (int k = super.firstColumn[s]; k < super.firstColumn[s + 1]; ++k) columnSuper[static_cast<std::size_t>(k)] = s;
    maxRows = std::max(maxRows, super.Rows(s));
    maxColumns = std::max(maxColumns, super.Columns(s));
  }
  const std::size_t rowsMax = static_cast<std::size_t>(maxRows);
  const std::size_t columnsMax = static_cast<std::size_t>(maxColumns);
  // The work arrays are sized once for the largest supernode. Each step packs its data with m or
  // nc as the leading dimension, so only the front of an array is in use.
  std::vector<double> zii(rowsMax * rowsMax);
  std::vector<double> y(rowsMax * columnsMax);
  std::vector<double> zid(rowsMax * columnsMax);
  std::vector<double> zdd(columnsMax * columnsMax);
  std::vector<int> position(rowsMax);

  const double one = 1;
  const double minusOne = -1;
  const double zero = 0;
  // For A with rows (4, 2) and (2, 2), L has rows (2, 0) and (1, 1). Taken as two supernodes, the
  // last gives Z = 1. The first then has L_D⁻¹ = 0.5 and Y = 0.5, so Z_ID = -0.5 and Z_DD = 0.25 +
  // 0.25 = 0.5, which are the entries of A⁻¹.
  for (int s = super.count - 1; s >= 0; --s) {
    const int nc = super.Columns(s);
    const int nr = super.Rows(s);
    const int m = nr - nc;
    const std::size_t leading = static_cast<std::size_t>(nr);
    double* block = super.Block(s);
    // L_D⁻¹ in zdd (lower triangle, zeros above).
    for (int j = 0; j < nc; ++j) {
      for (int i = 0; i < nc; ++i) {
        zdd[static_cast<std::size_t>(j * nc + i)] =
            i >= j ? block[static_cast<std::size_t>(j) * leading + static_cast<std::size_t>(i)] : 0.0;
      }
    }
    int info = 0;
    dtrtri_("L", "N", &nc, zdd.data(), &nc, &info, 1, 1);
    // A positive info means a zero on the diagonal, for which no inverse exists.
    if (info != 0) throw std::runtime_error("selected inversion: the factor is singular");
    // The last supernode has no rows below it, and its Z_DD is L_D⁻ᵀ · L_D⁻¹ alone. The BLAS calls
    // are skipped then because a leading dimension of 0 is not allowed.
    if (m > 0) {
      for (int j = 0; j < nc; ++j) {
        const double* from = block + static_cast<std::size_t>(j) * leading + static_cast<std::size_t>(nc);
        std::copy(from, from + m, y.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(m));
      }
      // Y = L_I · L_D⁻¹
      dtrmm_("R", "L", "N", "N", &m, &nc, &one, zdd.data(), &nc, y.data(), &m, 1, 1, 1, 1);
      GatherZii(super, columnSuper, super.RowsOf(s) + nc, m, position, zii.data());
      // Z_ID = -Z_II · Y
      dsymm_("L", "L", &m, &nc, &minusOne, zii.data(), &m, y.data(), &m, &zero, zid.data(), &m, 1, 1);
    }
    // Z_DD = L_D⁻ᵀ · L_D⁻¹ - Yᵀ · Z_ID
    dlauum_("L", &nc, zdd.data(), &nc, &info, 1);
    // Adds to what dlauum_ left in zdd, so it has to come after it.
    if (m > 0) dgemm_("T", "N", &nc, &nc, &m, &minusOne, y.data(), &m, zid.data(), &m, &one, zdd.data(), &nc, 1, 1);
    for (int j = 0; j < nc; ++j) {
      double* column = block + static_cast<std::size_t>(j) * leading;
      // L's block is overwritten only now, after y and zdd have taken what they need from it;
      // earlier supernodes will read these values as Z.
      for (int i = j; i < nc; ++i) column[i] = zdd[static_cast<std::size_t>(j * nc + i)];
      const double* fromZid = zid.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(m);
      std::copy(fromZid, fromZid + m, column + nc);
    }
  }
}

}  // namespace Levelling
