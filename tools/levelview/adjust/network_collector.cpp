#include "tools/levelview/adjust/network_collector.h"

#include <cmath>
#include <limits>

#include "levelling/reduced_run.h"

namespace Levelview {

void NetworkCollector::FileBegins(const FileHeading& file) {
  files_.push_back(file.path);
  input_.files.push_back(files_.back());
}

std::string_view NetworkCollector::Kept(std::string_view name) { return *names_.emplace(name).first; }

void NetworkCollector::RunEnds(const RunSummary& run) {
  if (run.levelling == nullptr) return;
  const ReducedRun& reduced = *run.levelling;
  // Every reduced run is kept, an empty one too, so that the second pass
  // finds run n of the input as the n-th reduced run.
  Levelling::LevelledRun& levelled = input_.runs.emplace_back();
  levelled.file = input_.files.empty() ? 0 : input_.files.size() - 1;
  const double missing = weighting_ == Levelling::Weighting::kDistance ? std::numeric_limits<double>::quiet_NaN() : 0.0;
  levelled.setups.reserve(reduced.reduction.setups.size());
  for (const SetupResult& setup : reduced.reduction.setups) {
    Levelling::LevelledSetup& out = levelled.setups.emplace_back();
    out.backName = Kept(setup.backName);
    out.foreName = Kept(setup.foreName);
    out.firstLine = setup.firstLine;
    out.lastLine = setup.lastLine;
    out.reduced = setup.reduced && setup.meanBack && setup.meanFore;
    // Paired set-ups: the means of both pairs.
    if (out.reduced) out.heightDifference = *setup.meanBack - *setup.meanFore;
    out.backDistance = setup.backDistance.value_or(missing);
    out.foreDistance = setup.foreDistance.value_or(missing);
  }
  if (!reduced.reduction.startHeightAssumed && !reduced.input.startName.empty() &&
      std::isfinite(reduced.reduction.startHeight)) {
    startHeights_.push_back({std::string(reduced.input.startName), reduced.reduction.startHeight});
  }
}

}  // namespace Levelview
