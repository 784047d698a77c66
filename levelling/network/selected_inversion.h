// Selected inversion of a supernodal Cholesky factor by the Takahashi
// recurrences: with L L' = A (permuted), the entries of Z = A⁻¹ on L's
// pattern follow from the last supernode to the first. For a supernode with
// diagonal block L_D and the rows I below it (block L_I):
//   Y    = L_I · L_D⁻¹
//   Z_ID = -Z_II · Y
//   Z_DD = L_D⁻ᵀ · L_D⁻¹ - Yᵀ · Z_ID
// where Z_II, on rows that are all in the pattern of the supernodes above,
// is already known. Work is of the order of the factorization's, and Z
// takes the factor's place, so no memory is added but the blocks of one
// supernode.
#ifndef TOLVAREN_LEVELLING_NETWORK_SELECTED_INVERSION_H
#define TOLVAREN_LEVELLING_NETWORK_SELECTED_INVERSION_H

#include <suitesparse/cholmod.h>

namespace Levelling {

// `factor` must be supernodal and LL'. Afterwards its numbers are Z's, in
// the same layout (lower triangles of the diagonal blocks).
void InvertSupernodalFactor(cholmod_factor& factor);

}  // namespace Levelling

#endif
