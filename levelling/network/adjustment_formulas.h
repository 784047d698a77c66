// The formulas of a least-squares adjustment of height differences, one
// function each, named as the textbook names them. σ and v in millimetres,
// cofactors q relative to the a priori σ0 (q = (σ/σ0)²).
#ifndef TOLVAREN_LEVELLING_NETWORK_ADJUSTMENT_FORMULAS_H
#define TOLVAREN_LEVELLING_NETWORK_ADJUSTMENT_FORMULAS_H

#include <cmath>
#include <cstdint>

#include "levelling/network/adjustment.h"

namespace Levelling {

// σ_i = σ0·√(length in km), or σ0·√(set-ups) with the set-up weighting.
inline double ObservationSigmaMm(double sigma0Mm, Weighting weighting, double lengthMetres, std::uint32_t setups) {
  return weighting == Weighting::kDistance ? sigma0Mm * std::sqrt(lengthMetres / 1000.0)
                                           : sigma0Mm * std::sqrt(static_cast<double>(setups));
}

// p_i = (σ0/σ_i)²
inline double Weight(double sigma0Mm, double sigmaMm) { return (sigma0Mm / sigmaMm) * (sigma0Mm / sigmaMm); }

// q_ℓ̂ = a·Qxx·aᵀ of a height difference from `from` to `to`: q_tt + q_ff - 2·q_tf.
inline double AdjustedObservationCofactor(double qFromFrom, double qToTo, double qFromTo) {
  return qToTo + qFromFrom - 2 * qFromTo;
}

// q_vv = 1/p - q_ℓ̂ (never below 0: rounding can take an uncontrolled one there).
inline double ResidualCofactor(double weight, double adjustedCofactor) {
  const double qvv = 1 / weight - adjustedCofactor;
  return qvv > 0 ? qvv : 0.0;
}

// r_i = q_vv·p
inline double RedundancyNumber(double qvv, double weight) { return qvv * weight; }

// σ = σ_unit·√q
inline double StandardDeviation(double unitSigmaMm, double cofactor) { return unitSigmaMm * std::sqrt(cofactor); }

// w = v / (σ0·√q_vv)
inline double StandardizedResidual(double vMm, double sigma0Mm, double qvv) {
  return vMm / StandardDeviation(sigma0Mm, qvv);
}

// m0 = √(vᵀPv / r)
inline double M0(double vtpv, std::size_t redundancy) { return std::sqrt(vtpv / static_cast<double>(redundancy)); }

// The global test statistic r·(m0/σ0)²
inline double GlobalTestStatistic(std::size_t redundancy, double m0Mm, double sigma0Mm) {
  return static_cast<double>(redundancy) * (m0Mm / sigma0Mm) * (m0Mm / sigma0Mm);
}

}  // namespace Levelling

#endif
