/*
 * Keeps a run's points and warnings back until RunEnds, because the adjusted heights are matched
 * against the run's reduction, which is read from the summary that arrives with that call.
 * SetAdjustedHeights then fills in the held points, and the replay hands points and warnings to
 * next_ in the order they came. Records outside a run pass straight through.
 */
#include "tools/levelview/adjust/adjusted_height_stage.h"

#include <optional>

#include "levelling/reduced_run.h"

namespace Levelview {

void AdjustedHeightStage::RunBegins(const RunHeading& run) {
  points_.clear();
  warnings_.clear();
  heldIsPoint_.clear();
  inRun_ = true;
  next_.RunBegins(run);
}

void AdjustedHeightStage::PointCommitted(const PointRecord& point) {
  if (!inRun_) {
    next_.PointCommitted(point);
    return;
  }
  points_.push_back(point);
  // One flag per held record, pushed together with it, lets RunEnds merge the two lists again:
  // point, warning, point is kept as true, false, true.
  heldIsPoint_.push_back(true);
}

void AdjustedHeightStage::Warning(const WarningRecord& warning) {
  if (!inRun_) {
    next_.Warning(warning);
    return;
  }
  warnings_.push_back(warning);
  heldIsPoint_.push_back(false);
}

void AdjustedHeightStage::SetAdjustedHeights(const RunSummary& run) {
  if (run.levelling == nullptr) return;
  // Counted before the bounds check and not reset between files, so a run's index stays in step
  // with the first pass; a run without a reduction takes no number.
  const std::size_t runIndex = reducedRuns_++;
  if (runIndex >= heights_.size()) return;
  const std::vector<Levelling::SetupHeights>& setups = heights_[runIndex];
  const RunReduction& reduction = run.levelling->reduction;
  // The sights are the points that carry sight values, in order (as the
  // heights stage gave them to the reduction); the first other point is
  // the run's start.
  std::size_t sight = 0;
  bool startSeen = false;
  for (PointRecord& point : points_) {
    if (!point.IsSight()) {
      if (!startSeen && !setups.empty()) point.adjustedHeight = setups.front().back;
      startSeen = true;
      continue;
    }
    if (sight >= reduction.sights.size()) break;
    const SightResult& result = reduction.sights[sight++];
    if (!result.setup || *result.setup >= setups.size()) continue;
    const Levelling::SetupHeights& adjusted = setups[*result.setup];
    const SetupResult& setup = reduction.setups[*result.setup];
    switch (result.role) {
      case SightRole::kBack:
        point.adjustedHeight = adjusted.back;
        break;
      case SightRole::kFore:
        point.adjustedHeight = adjusted.fore;
        break;
      case SightRole::kIntermediate:
        // Its offset from the set-up's back point stays.
        if (adjusted.back && result.height && setup.backHeight) {
          // With the back point adjusted from 100.000 to 100.002, an intermediate reduced to
          // 101.500 becomes 101.502.
          point.adjustedHeight = *adjusted.back + (*result.height - *setup.backHeight);
        }
        break;
      case SightRole::kOther:
        break;
    }
  }
}

void AdjustedHeightStage::RunEnds(const RunSummary& run) {
  inRun_ = false;
  SetAdjustedHeights(run);
  std::size_t point = 0;
  std::size_t warning = 0;
  for (const bool isPoint : heldIsPoint_) {
    if (isPoint) {
      next_.PointCommitted(points_[point++]);
    } else {
      next_.Warning(warnings_[warning++]);
    }
  }
  points_.clear();
  warnings_.clear();
  heldIsPoint_.clear();
  next_.RunEnds(run);
}

// Held records of the unfinished run are dropped; next_ gets neither them nor a RunEnds for it.
void AdjustedHeightStage::FileFailed(const std::string& path, const std::string& message) {
  points_.clear();
  warnings_.clear();
  heldIsPoint_.clear();
  inRun_ = false;
  next_.FileFailed(path, message);
}

}  // namespace Levelview
