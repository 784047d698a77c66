#include "tools/levelview/stages/heights_stage.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "tools/levelview/terminal/error_stream.h"

namespace Levelview {
namespace {

constexpr std::size_t kStart = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kNoSight = kStart - 1;

}  // namespace

HeightStage::HeightStage(RecordReceiver& next, const KnownHeights& known, const CheckSettings& settings,
                         WarningPrinter* warnings)
    : next_(next), known_(known), settings_(settings), printer_(warnings) {}

void HeightStage::FileBegins(const FileHeading& file) {
  path_ = file.path;
  holding_ = false;
  fileWarnings_ = 0;
  next_.FileBegins(file);
}

void HeightStage::RunBegins(const RunHeading& run) {
  holding_ = run.number != 0;
  pairedFlag_ = run.pairedA.value_or(false);
  runName_ = run.name.value_or(std::string());
  pointCount_ = 0;
  warnings_.clear();
  held_.clear();
  next_.RunBegins(run);
}

void HeightStage::PointCommitted(const PointRecord& point) {
  if (!holding_) {
    next_.PointCommitted(point);
    return;
  }
  if (pointCount_ == kMostHeldPoints) {
    GiveUp(point.line);
    next_.PointCommitted(point);
    return;
  }
  if (pointCount_ == points_.size()) points_.emplace_back();
  points_[pointCount_] = point;
  held_.emplace_back(true, pointCount_++);
}

void HeightStage::Warning(const WarningRecord& warning) {
  if (!holding_) {
    next_.Warning(warning);
    return;
  }
  warnings_.push_back(warning);
  held_.emplace_back(false, warnings_.size() - 1);
}

void HeightStage::GiveUp(std::int32_t line) {
  holding_ = false;
  for (const Held& held : held_) {
    if (held.point) {
      next_.PointCommitted(points_[held.index]);
    } else {
      next_.Warning(warnings_[held.index]);
    }
  }
  SendWarning({line, "the run has more than " + std::to_string(kMostHeldPoints) +
                         " points, more than levelview holds back for the reduction: its points have no heights"});
  points_.clear();
  points_.shrink_to_fit();
  pointCount_ = 0;
  warnings_.clear();
  held_.clear();
}

void HeightStage::Reduce(bool cutShort) {
  // The input keeps the room of its sights from run to run.
  RunInput& input = report_.input;
  input.startLine = 0;
  input.startName = {};
  input.startHeight.reset();
  input.pairedFlag = pairedFlag_;
  input.sights.resize(0);
  sightOf_.assign(pointCount_, kNoSight);
  bool startSeen = false;
  for (std::size_t p = 0; p < pointCount_; ++p) {
    const PointRecord& point = points_[p];
    if (point.IsSight()) {
      sightOf_[p] = input.sights.size();
      SightInput& sight = input.sights.emplace_back();
      sight.line = point.line;
      sight.name = point.name;
      sight.label = point.label;
      // A blank or unreadable field is a missing value, whatever the
      // plug-in read from it.
      if (!point.valueAUnreadable) sight.reading = point.valueA;
      if (!point.valueBUnreadable) sight.distance = point.valueB;
    } else if (!startSeen) {
      // A run has one starting point, committed only when its height is
      // not zero.
      startSeen = true;
      sightOf_[p] = kStart;
      input.startLine = point.line;
      input.startName = point.name;
      if (point.value && std::isfinite(*point.value)) input.startHeight = point.value;
    }
  }
  KnownStart start = TakeKnownStart(input, known_);
  report_.file = path_;
  report_.name = runName_;
  report_.settings = settings_;
  report_.reduction = ReduceRun(input, cutShort);
  if (start.warning) {
    // At the run start's line, before those of the sights.
    std::vector<ReductionWarning>& warnings = report_.reduction.warnings;
    warnings.insert(warnings.begin(), std::move(*start.warning));
  }
  report_.checks = CheckRun(input, report_.reduction, known_, settings_);
  report_.checks.startFrom = std::move(start.from);
  report_.otherWarnings.clear();
  for (const WarningRecord& warning : warnings_) report_.otherWarnings.push_back({warning.line, warning.message});
}

void HeightStage::SendWarning(const ReductionWarning& warning) {
  ++fileWarnings_;
  ++warningsSent_;
  WarningRecord record;
  record.line = warning.line;
  record.message = warning.text;
  if (printer_ != nullptr) printer_->Print(record);
  next_.Warning(record);
}

void HeightStage::RunEnds(const RunSummary& run) {
  if (!holding_) {
    next_.RunEnds(run);
    return;
  }
  holding_ = false;
  Reduce(run.cancelled);
  // The held records in their order, each reduction warning after the
  // point of its line.
  const std::vector<ReductionWarning>& found = report_.reduction.warnings;
  std::size_t nextFound = 0;
  // The known points' checks go with their last fore readings.
  const RunChecks& checks = report_.checks;
  const bool closes = checks.misclosure.has_value();
  if (closes) {
    closing_.setup = checks.setups - 1;
    closing_.line = checks.closingLine;
    closing_.point = checks.closingPoint;
    closing_.height = checks.closingHeight.value_or(0);
    closing_.knownHeight = checks.knownHeight.value_or(0);
    closing_.knownFrom = checks.knownFrom;
    closing_.distance = checks.distance;
    closing_.misclosure = *checks.misclosure;
    closing_.allowed = checks.allowed;
    closing_.withinTolerance = checks.withinTolerance;
  }
  const std::vector<KnownPointCheck>& knownPoints = checks.knownPoints;
  std::size_t nextKnown = 0;
  for (const Held& held : held_) {
    if (!held.point) {
      next_.Warning(warnings_[held.index]);
      continue;
    }
    PointRecord& point = points_[held.index];
    const std::size_t sight = sightOf_[held.index];
    if (sight == kStart) {
      point.height = report_.reduction.startHeight;
    } else if (sight != kNoSight) {
      point.height = report_.reduction.sights[sight].height;
      while (nextKnown < knownPoints.size() && knownPoints[nextKnown].line < point.line) ++nextKnown;
      if (nextKnown < knownPoints.size() && knownPoints[nextKnown].line == point.line) {
        point.knownPoint = &knownPoints[nextKnown];
      } else if (closes && point.line == checks.closingLine) {
        point.knownPoint = &closing_;
      }
    }
    next_.PointCommitted(point);
    point.knownPoint = nullptr;
    while (nextFound < found.size() && found[nextFound].line <= point.line) SendWarning(found[nextFound++]);
  }
  while (nextFound < found.size()) SendWarning(found[nextFound++]);
  RunSummary summary = run;
  summary.levelling = &report_;
  next_.RunEnds(summary);
}

void HeightStage::FileEnds(const FileSummary& file) {
  FileSummary summary = file;
  summary.warnings += fileWarnings_;
  next_.FileEnds(summary);
}

void HeightStage::FileFailed(const std::string& path, const std::string& message) {
  holding_ = false;
  next_.FileFailed(path, message);
}

}  // namespace Levelview
