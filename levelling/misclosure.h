// The misclosure of a reduced height against a known one and its allowed
// size, the tolerance times the square root of the length levelled in
// kilometres. Both are rounded to a tenth of a millimetre, as every output
// prints them, and the verdict compares these two figures, so that it agrees
// with what is printed beside it.
#ifndef TOLVAREN_LEVELLING_MISCLOSURE_H
#define TOLVAREN_LEVELLING_MISCLOSURE_H

#include <cstdint>
#include <optional>

#include "levelling/reduction.h"

namespace Levelview {

struct Misclosure {
  double misclosure = 0;          // metres, to a tenth of a millimetre
  std::optional<double> allowed;  // metres, to a tenth of a millimetre; none without a length
  std::optional<bool> withinTolerance;
};

// `length` in whole tenths of a millimetre, a half rounded away from zero.
std::int64_t TenthsOfMillimetre(Nanometres length);

// `toleranceMm` mm times the square root of `distanceMetres` in kilometres,
// in whole tenths of a millimetre.
std::int64_t AllowedTenths(double toleranceMm, double distanceMetres);

// `computed - known` against the tolerance over `distanceMetres` (none: not
// checked, no allowed size).
Misclosure CheckMisclosure(Nanometres computed, Nanometres known, std::optional<double> distanceMetres,
                           double toleranceMm);

}  // namespace Levelview

#endif
