// The result of adjusting a levelling network by weighted least squares.
// Names follow the textbook: v the residual, qvv its cofactor, r the
// redundancy, m0 the a posteriori standard deviation of unit weight, σ0 the
// a priori one. Heights are in metres; figures in millimetres say so.
#ifndef TOLVAREN_LEVELLING_NETWORK_ADJUSTMENT_H
#define TOLVAREN_LEVELLING_NETWORK_ADJUSTMENT_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Levelling {

// How the observations are weighted: σ = σ0·√(length in km), or
// σ = σ0·√(set-ups) for hilly ground.
enum class Weighting { kDistance, kSetups };

struct AdjustmentOptions {
  double sigmaMm = 4.0;  // σ0: one kilometre (or one set-up) of levelling, mm
  Weighting weighting = Weighting::kDistance;
  // With no known height at all: adjust every part of the network with the
  // mean of its points' approximate heights kept (a minimum-constraint
  // solution). Ignored when any point of the network has a known height.
  bool free = false;
  double confidence = 0.95;  // of the global test's two-sided interval
  double critical = 3.29;    // data snooping: |w| above it is suspect
};

enum class PointStatus {
  kKnown,        // held fixed at its known height
  kAdjusted,     // an unknown of the adjustment
  kNotAdjusted,  // its part of the network reaches no known height
};

struct AdjustedPoint {
  PointStatus status = PointStatus::kNotAdjusted;
  double height = 0;  // metres (kNotAdjusted: 0)
  // Standard deviation of the height from m0, none without redundancy, and
  // from σ0; 0 for a known point.
  std::optional<double> sdMm;
  double sdAprioriMm = 0;
};

struct AdjustedObservation {
  bool adjusted = false;        // false: left out (its part reaches no known height, or it cannot be weighted)
  double sigmaMm = 0;           // a priori standard deviation σ_i
  double weight = 0;            // p = (σ0/σ_i)²
  double measured = 0;          // metres
  double adjustedValue = 0;     // metres
  double vMm = 0;               // residual v = adjusted - measured
  double qvv = 0;               // cofactor of v, (σ_v/σ0)²
  double redundancy = 0;        // redundancy number r_i = qvv·p
  std::optional<double> sdVMm;  // σ_v from m0
  double sdVAprioriMm = 0;      // σ_v from σ0
  std::optional<double> w;      // standardized residual v/σ_v (a priori); none where r_i is 0
  bool suspect = false;         // the data snooping's suspect
};

struct GlobalTest {
  double statistic = 0;   // r·(m0/σ0)²
  double lowerRatio = 0;  // bounds of m0/σ0 at the confidence
  double upperRatio = 0;
  bool passed = false;
};

struct Adjustment {
  std::vector<AdjustedPoint> points;              // as Network::points
  std::vector<AdjustedObservation> observations;  // as Network::observations
  std::size_t unknowns = 0;                       // heights adjusted
  std::size_t observationCount = 0;
  std::size_t datumDefect = 0;  // free parts (each with its mean kept)
  std::size_t redundancy = 0;   // r = observations - unknowns + datum defect
  bool free = false;            // a minimum-constraint adjustment was made
  double sigmaAprioriMm = 0;    // σ0
  std::optional<double> m0Mm;   // none without redundancy
  std::optional<GlobalTest> globalTest;
  double confidence = 0;
  double critical = 0;
  std::optional<std::size_t> suspect;  // index of the suspect observation
  std::vector<std::string> warnings;
};

}  // namespace Levelling

#endif
