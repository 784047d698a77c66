/*
 * Rounds lengths and tolerances to whole tenths of a millimetre and compares them as integers, so
 * that no binary fraction can tip a verdict at the limit.
 */
#include "levelling/misclosure.h"

#include <cmath>
#include <cstdlib>

namespace Levelview {
namespace {

constexpr double kTenthsPerMetre = 1e4;

}  // namespace

std::int64_t TenthsOfMillimetre(Nanometres length) {
  constexpr Nanometres kTenth = 100000;
  // Integer division cuts toward zero, so the half is added to the magnitude and the sign
  // restored: 150000 nm gives 2, -150000 gives -2, 149999 gives 1.
  return length >= 0 ? (length + kTenth / 2) / kTenth : -((-length + kTenth / 2) / kTenth);
}

std::int64_t AllowedTenths(double toleranceMm, double distanceMetres) {
  const double allowedMm = toleranceMm * std::sqrt(distanceMetres / 1000.0);
  return static_cast<std::int64_t>(std::llround(allowedMm * 10.0));
}

Misclosure CheckMisclosure(Nanometres computed, Nanometres known, std::optional<double> distanceMetres,
                           double toleranceMm) {
  Misclosure result;
  const std::int64_t misclosure = TenthsOfMillimetre(computed - known);
  result.misclosure = static_cast<double>(misclosure) / kTenthsPerMetre;
  if (!distanceMetres) return result;
  const std::int64_t allowed = AllowedTenths(toleranceMm, *distanceMetres);
  result.allowed = static_cast<double>(allowed) / kTenthsPerMetre;
  // Equality passes: 4.94 mm rounds to 49 tenths and is within an allowed 49.
  result.withinTolerance = std::abs(misclosure) <= allowed;
  return result;
}

}  // namespace Levelview
