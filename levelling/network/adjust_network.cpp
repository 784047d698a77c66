/*
 * Adjusts the network in one pass whose steps build on each other: weigh the observations, split
 * the points into connected parts, carry approximate heights through them, number the unknowns,
 * then solve for small corrections to those heights. The inverse of the normal matrix then gives
 * the cofactors for standard deviations, residual tests and the search for a suspect observation.
 * Vectors indexed by point, observation or part run in parallel throughout, so an observation that
 * is left out keeps its slot and is only flagged.
 */
#include "levelling/network/adjust_network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "levelling/network/adjustment_formulas.h"
#include "levelling/network/cholesky_factor.h"
#include "levelling/network/components.h"
#include "levelling/network/global_test.h"

namespace Levelling {
namespace {

// Marks a point without a column in the normal equations: a known point, the held point of a free
// part, or a point of a part that is not adjusted. It must be tested for before it is used as an
// index.
constexpr int kNoUnknown = -1;
constexpr std::size_t kNamesInWarning = 20;
// Below this redundancy number an observation is not controlled by others
// (its residual is 0 whatever it holds), and it has no standardized residual.
constexpr double kUncontrolled = 1e-9;

std::vector<std::optional<double>> HeightsByPoint(const Network& network, const std::vector<KnownHeight>& heights) {
  std::unordered_map<std::string_view, double> byName;
  // The keys are views into `heights`, which outlives the map. Of two entries with the same name
  // the first counts, and names that are not in the network have no effect.
  for (const KnownHeight& point : heights) byName.emplace(point.name, point.height);
  std::vector<std::optional<double>> result(network.points.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    auto found = byName.find(network.points[i]);
    if (found != byName.end()) result[i] = found->second;
  }
  return result;
}

std::string ObservationPlace(const Network& network, const NetworkObservation& observation) {
  const std::string file = observation.file < network.files.size() ? network.files[observation.file]
                                                                   : "file " + std::to_string(observation.file + 1);
  return file + ":" + std::to_string(observation.firstLine) + "-" + std::to_string(observation.lastLine);
}

// The observations of each point, in compressed rows.
struct Adjacency {
  // Counts are stored one place to the right so that the running sum turns them into row starts.
  // For observations 0-1 and 1-2 over three points the counts 0,1,2,1 become starts 0,1,3,4, and
  // the entries are 0 | 0,1 | 1. An observation from a point to itself is entered twice in that
  // point's row.
  Adjacency(std::size_t pointCount, const std::vector<NetworkObservation>& observations, const std::vector<bool>& use)
      : starts(pointCount + 1, 0) {
    for (std::size_t i = 0; i < observations.size(); ++i) {
      if (!use[i]) continue;
      ++starts[observations[i].from + 1];
      ++starts[observations[i].to + 1];
    }
    for (std::size_t p = 0; p < pointCount; ++p) starts[p + 1] += starts[p];
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    entries.resize(starts.back());
    for (std::size_t i = 0; i < observations.size(); ++i) {
      if (!use[i]) continue;
      entries[next[observations[i].from]++] = i;
      entries[next[observations[i].to]++] = i;
    }
  }
  std::vector<std::size_t> starts;
  std::vector<std::size_t> entries;
};

// Approximate heights carried along the observations breadth first from
// the given seeds.
void CarryHeights(const Network& network, const Adjacency& adjacency, std::vector<std::uint32_t>& queue,
                  std::vector<std::optional<double>>& heights) {
  // The queue grows inside the loop, hence the index instead of iterators. Each queued point must
  // already have a height, and a point receives its height before it is queued, so none is visited
  // twice.
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t point = queue[head];
    for (std::size_t k = adjacency.starts[point]; k < adjacency.starts[point + 1]; ++k) {
      const NetworkObservation& observation = network.observations[adjacency.entries[k]];
      const bool forward = observation.from == point;
      const std::uint32_t other = forward ? observation.to : observation.from;
      if (heights[other]) continue;
      // Against its direction an observation counts negatively: with A at 10 and B to A measured
      // as +2, B becomes 8. The first path to reach a point decides; contradictions between paths
      // are left to the adjustment.
      heights[other] = *heights[point] + (forward ? observation.heightDifference : -observation.heightDifference);
      queue.push_back(other);
    }
  }
}

// The normal equations N·dx = b of the corrections dx to the approximate
// heights, N's upper triangle in compressed columns.
struct NormalEquations {
  SymmetricMatrix matrix;
  std::vector<double> rhs;
};

// Builds the matrix in two passes, counting the entries of each column and then filling them,
// followed by a sort that merges duplicates. `approximate` must hold the exact height of each held
// point, since such a point gets no correction and enters only through the observed-minus-computed
// term.
NormalEquations AssembleNormalEquations(const Network& network, const std::vector<bool>& adjusted,
                                        const std::vector<double>& weight, const std::vector<int>& unknownOf,
                                        const std::vector<double>& approximate, int unknowns) {
  const std::size_t n = static_cast<std::size_t>(unknowns);
  NormalEquations equations;
  equations.rhs.assign(n, 0.0);
  // Entries of each column: the diagonal and one per observation to a
  // lower-numbered unknown (duplicates summed below).
  std::vector<int> count(n + 1, 0);
  for (std::size_t i = 0; i < network.observations.size(); ++i) {
    if (!adjusted[i]) continue;
    const int a = unknownOf[network.observations[i].from];
    const int b = unknownOf[network.observations[i].to];
    if (a != kNoUnknown && b != kNoUnknown && a != b) ++count[static_cast<std::size_t>(std::max(a, b)) + 1];
  }
  // After this sum count[j] is where column j starts, with one extra place per column for the
  // diagonal. Two unknowns joined by one observation give 0,1,3: column 0 has its diagonal, column
  // 1 its diagonal and one more.
  for (std::size_t j = 0; j < n; ++j) count[j + 1] += count[j] + 1;
  std::vector<int> rows(static_cast<std::size_t>(count[n]));
  std::vector<double> values(rows.size(), 0.0);
  std::vector<int> next(count.begin(), count.end() - 1);
  for (std::size_t j = 0; j < n; ++j)
    rows[static_cast<std::size_t>(next[j]++)] = static_cast<int>(j);  // diagonal first
  for (std::size_t i = 0; i < network.observations.size(); ++i) {
    if (!adjusted[i]) continue;
    const NetworkObservation& observation = network.observations[i];
    const int a = unknownOf[observation.from];
    const int b = unknownOf[observation.to];
    const double p = weight[i];
    // Observed minus computed from the approximate heights, metres.
    const double l = observation.heightDifference - (approximate[observation.to] - approximate[observation.from]);
    if (a == b) continue;  // a loop from a point to itself, or between two fixed points
    // The residual is dx(to) - dx(from) - l, which gives the right-hand side its opposite signs.
    // From a known A at 100.000 to B, two equally weighted observations of 1.000 and 1.004 with B
    // started at 101.000 give 2·dx = 0.004, so B becomes 101.002.
    if (a != kNoUnknown) {
      values[static_cast<std::size_t>(count[static_cast<std::size_t>(a)])] += p;
      equations.rhs[static_cast<std::size_t>(a)] -= p * l;
    }
    if (b != kNoUnknown) {
      values[static_cast<std::size_t>(count[static_cast<std::size_t>(b)])] += p;
      equations.rhs[static_cast<std::size_t>(b)] += p * l;
    }
    if (a != kNoUnknown && b != kNoUnknown) {
      // Taking the larger number as the column keeps the entry in the upper triangle. Parallel
      // observations of the same pair each take a place of their own here.
      const std::size_t column = static_cast<std::size_t>(std::max(a, b));
      const std::size_t at = static_cast<std::size_t>(next[column]++);
      rows[at] = std::min(a, b);
      values[at] = -p;
    }
  }
  // Each column's rows ascending, duplicates summed, the diagonal last.
  SymmetricMatrix& matrix = equations.matrix;
  matrix.size = unknowns;
  matrix.columnStarts.assign(1, 0);
  matrix.rows.reserve(rows.size());
  matrix.values.reserve(rows.size());
  std::vector<std::pair<int, double>> column;
  for (std::size_t j = 0; j < n; ++j) {
    column.clear();
    for (int k = count[j]; k < count[j + 1]; ++k) {
      column.emplace_back(rows[static_cast<std::size_t>(k)], values[static_cast<std::size_t>(k)]);
    }
    std::sort(column.begin(), column.end(),
              [](const std::pair<int, double>& x, const std::pair<int, double>& y) { return x.first < y.first; });
    for (std::size_t k = 0; k < column.size(); ++k) {
      // The test on k keeps the first entry of a column from being merged with the last one of the
      // column before, which may have the same row number.
      if (k > 0 && column[k].first == matrix.rows.back()) {
        matrix.values.back() += column[k].second;
      } else {
        matrix.rows.push_back(column[k].first);
        matrix.values.push_back(column[k].second);
      }
    }
    matrix.columnStarts.push_back(static_cast<int>(matrix.rows.size()));
  }
  return equations;
}

std::string NamesOf(const Network& network, const std::vector<std::uint32_t>& points) {
  std::string names;
  for (std::size_t k = 0; k < points.size() && k < kNamesInWarning; ++k) {
    if (k > 0) names += ", ";
    names += network.points[points[k]];
  }
  if (points.size() > kNamesInWarning) names += " and " + std::to_string(points.size() - kNamesInWarning) + " more";
  return names;
}

}  // namespace

Adjustment AdjustNetwork(const Network& network, const std::vector<KnownHeight>& known,
                         const AdjustmentOptions& options, const std::vector<KnownHeight>& approximate) {
  const std::size_t pointCount = network.points.size();
  const std::size_t observationCount = network.observations.size();
  const double sigma0 = options.sigmaMm;
  Adjustment result;
  result.sigmaAprioriMm = sigma0;
  result.confidence = options.confidence;
  result.critical = options.critical;
  result.points.resize(pointCount);
  result.observations.resize(observationCount);

  // Weights; an observation that cannot be weighted is left out.
  std::vector<double> weight(observationCount, 0.0);
  std::vector<bool> usable(observationCount, false);
  for (std::size_t i = 0; i < observationCount; ++i) {
    const NetworkObservation& observation = network.observations[i];
    AdjustedObservation& out = result.observations[i];
    out.measured = observation.heightDifference;
    out.sigmaMm = ObservationSigmaMm(sigma0, options.weighting, observation.length, observation.setups);
    // Written as a negated comparison so that a NaN sigma is caught as well. The weight of a
    // skipped observation stays 0.
    if (!(out.sigmaMm > 0) || !std::isfinite(out.sigmaMm) || !std::isfinite(observation.heightDifference)) {
      result.warnings.push_back(ObservationPlace(network, observation) + ": warning: the section from " +
                                network.points[observation.from] + " to " + network.points[observation.to] +
                                " has no length to weight it by: left out of the adjustment");
      continue;
    }
    usable[i] = true;
    out.weight = weight[i] = Weight(sigma0, out.sigmaMm);
  }

  // The parts of the network and their datum.
  const std::vector<std::optional<double>> knownHeight = HeightsByPoint(network, known);
  // Only usable observations connect points, so a section without a weight does not join two
  // parts. The count below takes the largest part number plus one, and an empty network is handled
  // apart because it has no largest element.
  const std::vector<std::uint32_t> component = ComponentOfEachPoint(pointCount, network.observations, usable);
  const std::size_t componentCount = pointCount == 0 ? 0 : *std::max_element(component.begin(), component.end()) + 1;
  std::vector<bool> anchored(componentCount, false);
  for (std::size_t p = 0; p < pointCount; ++p) {
    if (knownHeight[p]) anchored[component[p]] = true;
  }
  const bool anyKnown = std::find(anchored.begin(), anchored.end(), true) != anchored.end();
  // One known point found anywhere in the network rules out the free adjustment for all parts;
  // those without a known point of their own are then reported as not adjusted.
  result.free = options.free && !anyKnown && pointCount > 0;
  std::vector<bool> adjustedPart(componentCount, result.free);
  for (std::size_t c = 0; c < componentCount; ++c) adjustedPart[c] = adjustedPart[c] || anchored[c];

  // Approximate heights: from the known points, else (free) from the first
  // point of each part with an approximate height, else its first point.
  const Adjacency adjacency(pointCount, network.observations, usable);
  std::vector<std::optional<double>> heights = knownHeight;
  std::vector<std::uint32_t> queue;
  for (std::uint32_t p = 0; p < pointCount; ++p) {
    if (heights[p]) queue.push_back(p);
  }
  CarryHeights(network, adjacency, queue, heights);
  // The maximum stands for "no point held". Outside a free adjustment it stays in place, so the
  // numbering below skips nobody on its account.
  std::vector<std::uint32_t> datumPoint(componentCount, std::numeric_limits<std::uint32_t>::max());
  if (result.free) {
    const std::vector<std::optional<double>> given = HeightsByPoint(network, approximate);
    // A seed fills its whole part, because the adjacency and the parts rest on the same usable
    // observations. Later points of that part therefore return at once, which leaves exactly one
    // held point per part.
    auto seed = [&](std::uint32_t p, double height) {
      if (heights[p]) return;
      heights[p] = height;
      datumPoint[component[p]] = p;
      queue.assign(1, p);
      CarryHeights(network, adjacency, queue, heights);
    };
    for (std::uint32_t p = 0; p < pointCount; ++p) {
      if (given[p]) seed(p, *given[p]);
    }
    // Has to follow the loop over the given heights; otherwise a part's first point at 0 would win
    // over a given height further on.
    for (std::uint32_t p = 0; p < pointCount; ++p) seed(p, 0.0);
  }

  // The unknowns: every point of an adjusted part that is not held.
  std::vector<int> unknownOf(pointCount, kNoUnknown);
  std::vector<std::size_t> partSize(componentCount, 0);
  int unknowns = 0;
  for (std::uint32_t p = 0; p < pointCount; ++p) {
    const std::uint32_t c = component[p];
    AdjustedPoint& point = result.points[p];
    ++partSize[c];
    if (!adjustedPart[c]) continue;
    if (knownHeight[p]) {
      point.status = PointStatus::kKnown;
      point.height = *knownHeight[p];
      continue;
    }
    point.status = PointStatus::kAdjusted;
    // The held point of a free part is counted as an unknown in the result but gets no column.
    // Without holding it the matrix would be singular, since shifting a whole part changes no
    // height difference.
    ++result.unknowns;
    if (datumPoint[c] != p) unknownOf[p] = unknowns++;
  }
  if (result.free) result.datumDefect = componentCount;

  std::vector<bool> adjusted(observationCount, false);
  for (std::size_t i = 0; i < observationCount; ++i) {
    // Testing one end is enough: a usable observation has both ends in the same part.
    adjusted[i] = usable[i] && adjustedPart[component[network.observations[i].from]];
    result.observations[i].adjusted = adjusted[i];
    if (adjusted[i]) ++result.observationCount;
  }
  for (std::size_t c = 0; c < componentCount; ++c) {
    if (adjustedPart[c]) continue;
    std::vector<std::uint32_t> members;
    for (std::uint32_t p = 0; p < pointCount; ++p) {
      if (component[p] == c) members.push_back(p);
    }
    result.warnings.push_back("warning: not adjusted, no known height is reached from " + NamesOf(network, members));
  }

  std::vector<double> approximateHeight(pointCount, 0.0);
  // Points still without a height belong to parts that are not adjusted, so the 0 put in for them
  // reaches no equation.
  for (std::size_t p = 0; p < pointCount; ++p) approximateHeight[p] = heights[p].value_or(0.0);

  // Solve, and (free) the row sums of the cofactor matrix, u = Q·1.
  std::vector<double> dx;
  std::vector<double> u;
  std::optional<CholeskyFactor> factor;
  if (unknowns > 0) {
    NormalEquations equations =
        AssembleNormalEquations(network, adjusted, weight, unknownOf, approximateHeight, unknowns);
    factor.emplace(equations.matrix);
    equations.matrix = SymmetricMatrix();
    dx = factor->Solve(equations.rhs);
    // With ones on the right, element k of the solution is the sum of row k of Q. Parts share no
    // entries, so a single solve serves them all.
    if (result.free) u = factor->Solve(std::vector<double>(static_cast<std::size_t>(unknowns), 1.0));
    factor->InvertOnPattern();
  }
  // A held point has no variance, hence the 0, which also keeps `factor` untouched when there are
  // no unknowns. The inverse is computed only on the factor's pattern, so ask only for a diagonal
  // or for a pair joined by an adjusted observation.
  auto q = [&](std::uint32_t a, std::uint32_t b) {
    const int i = unknownOf[a];
    const int j = unknownOf[b];
    return i == kNoUnknown || j == kNoUnknown ? 0.0 : factor->InverseEntry(i, j);
  };

  // Heights and their cofactors (free: moved to the mean datum).
  std::vector<double> meanShift(componentCount, 0.0);
  std::vector<double> uSum(componentCount, 0.0);
  // The sums over a part must be complete before any of its points is shifted, which is why
  // heights and cofactors take two loops.
  for (std::uint32_t p = 0; p < pointCount; ++p) {
    AdjustedPoint& point = result.points[p];
    if (point.status != PointStatus::kAdjusted) continue;
    const int k = unknownOf[p];
    point.height = approximateHeight[p] + (k == kNoUnknown ? 0.0 : dx[static_cast<std::size_t>(k)]);
    if (result.free) {
      meanShift[component[p]] += approximateHeight[p] - point.height;
      if (k != kNoUnknown) uSum[component[p]] += u[static_cast<std::size_t>(k)];
    }
  }
  std::vector<double> pointCofactor(pointCount, 0.0);
  for (std::uint32_t p = 0; p < pointCount; ++p) {
    AdjustedPoint& point = result.points[p];
    if (point.status != PointStatus::kAdjusted) continue;
    pointCofactor[p] = q(p, p);
    if (result.free) {
      const std::uint32_t c = component[p];
      const double n = static_cast<double>(partSize[c]);
      const int k = unknownOf[p];
      const double up = k == kNoUnknown ? 0.0 : u[static_cast<std::size_t>(k)];
      // Moves the part so that the mean of its heights equals the mean of its approximate heights.
      // Approximate heights 0 and 1.000 adjusted to 0 and 1.004 are both shifted by -0.002, to
      // -0.002 and 1.002, and the mean is again 0.5.
      point.height += meanShift[c] / n;
      // Takes the variance of the part's mean into account. For two points joined by one
      // observation of weight 1, the solved point has 1 - 2·1/2 + 1/4 = 0.25 and the held one 0 +
      // 1/4 = 0.25: the uncertainty is shared equally.
      pointCofactor[p] += -2 * up / n + uSum[c] / (n * n);
    }
    point.sdAprioriMm = StandardDeviation(sigma0, pointCofactor[p]);
  }

  // Residuals and their cofactors (the same in every datum).
  double vtpv = 0;
  for (std::size_t i = 0; i < observationCount; ++i) {
    if (!adjusted[i]) continue;
    const NetworkObservation& observation = network.observations[i];
    AdjustedObservation& out = result.observations[i];
    // The shift to the mean datum is the same at both ends and cancels here, so the cofactors from
    // the held-point solution can be used below without moving them.
    out.adjustedValue = result.points[observation.to].height - result.points[observation.from].height;
    out.vMm = (out.adjustedValue - out.measured) * 1000.0;
    // An observation from a point back to itself has an adjusted value of exactly 0, so its
    // cofactor is 0 and its residual is the whole measured value with the sign reversed.
    const double qAdjusted =
        observation.from == observation.to
            ? 0.0
            : AdjustedObservationCofactor(q(observation.from, observation.from), q(observation.to, observation.to),
                                          q(observation.from, observation.to));
    out.qvv = ResidualCofactor(weight[i], qAdjusted);
    out.redundancy = RedundancyNumber(out.qvv, weight[i]);
    out.sdVAprioriMm = StandardDeviation(sigma0, out.qvv);
    if (out.redundancy > kUncontrolled) out.w = StandardizedResidual(out.vMm, sigma0, out.qvv);
    vtpv += weight[i] * out.vMm * out.vMm;
  }
  const std::size_t solved = static_cast<std::size_t>(unknowns);
  // `unknowns` already excludes the held points, so the datum defect needs no further term. The
  // comparison guards the unsigned subtraction against wrapping around.
  result.redundancy = result.observationCount > solved ? result.observationCount - solved : 0;

  // m0, the global test and the a posteriori standard deviations.
  if (result.redundancy > 0) {
    const double m0 = M0(vtpv, result.redundancy);
    result.m0Mm = m0;
    result.globalTest = TestGlobally(result.redundancy, m0, sigma0, options.confidence);
    for (std::size_t p = 0; p < pointCount; ++p) {
      if (result.points[p].status == PointStatus::kNotAdjusted) continue;
      result.points[p].sdMm = StandardDeviation(m0, pointCofactor[p]);
    }
    for (std::size_t i = 0; i < observationCount; ++i) {
      if (adjusted[i]) result.observations[i].sdVMm = StandardDeviation(m0, result.observations[i].qvv);
    }
  }

  // Data snooping: the largest |w| above the critical value.
  double largest = options.critical;
  for (std::size_t i = 0; i < observationCount; ++i) {
    const std::optional<double>& w = result.observations[i].w;
    if (w && std::fabs(*w) > largest) {
      largest = std::fabs(*w);
      result.suspect = i;
    }
  }
  if (result.suspect) result.observations[*result.suspect].suspect = true;
  return result;
}

bool NetworkAdjustmentBuilt() { return true; }

}  // namespace Levelling
