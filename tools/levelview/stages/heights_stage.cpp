#include "tools/levelview/stages/heights_stage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tools/levelview/terminal/error_stream.h"

namespace Levelview {
namespace {

constexpr std::size_t kStart = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kNoSight = kStart - 1;

}  // namespace

// A reduced run with what its views point into: the texts of its input
// (point names and labels) and the closing point's check, which its
// closing point record points to.
struct HeightStage::KeptRun {
  ReducedRun run;
  KnownPointCheck closing;
  std::vector<char> texts;
};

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
  // A run of its own: the last one may still be on its way to a writer.
  kept_ = std::make_shared<KeptRun>();
  ReducedRun& report = kept_->run;
  RunInput& input = report.input;
  input.pairedFlag = pairedFlag_;
  std::size_t textSize = 0;
  for (std::size_t p = 0; p < pointCount_; ++p) textSize += points_[p].name.size() + points_[p].label.size();
  std::vector<char>& texts = kept_->texts;
  texts.resize(textSize);
  std::size_t textEnd = 0;
  const auto keep = [&texts, &textEnd](std::string_view text) {
    if (text.empty()) return std::string_view("");  // not null: it may be copied from
    std::memcpy(texts.data() + textEnd, text.data(), text.size());
    textEnd += text.size();
    return std::string_view(texts.data() + textEnd - text.size(), text.size());
  };
  sightOf_.assign(pointCount_, kNoSight);
  bool startSeen = false;
  for (std::size_t p = 0; p < pointCount_; ++p) {
    const PointRecord& point = points_[p];
    if (point.IsSight()) {
      sightOf_[p] = input.sights.size();
      SightInput& sight = input.sights.emplace_back();
      sight.line = point.line;
      sight.name = keep(point.name);
      sight.label = keep(point.label);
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
      input.startName = keep(point.name);
      if (point.value && std::isfinite(*point.value)) input.startHeight = point.value;
    }
  }
  KnownStart start = TakeKnownStart(input, known_);
  report.file = path_;
  report.name = runName_;
  report.settings = settings_;
  report.reduction = ReduceRun(input, cutShort);
  if (start.warning) {
    // At the run start's line, before those of the sights.
    std::vector<ReductionWarning>& warnings = report.reduction.warnings;
    warnings.insert(warnings.begin(), std::move(*start.warning));
  }
  report.checks = CheckRun(input, report.reduction, known_, settings_);
  report.checks.startFrom = std::move(start.from);
  for (const WarningRecord& warning : warnings_) report.otherWarnings.push_back({warning.line, warning.message});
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
  const ReducedRun& report = kept_->run;
  // The held records in their order, each reduction warning after the
  // point of its line.
  const std::vector<ReductionWarning>& found = report.reduction.warnings;
  std::size_t nextFound = 0;
  // The known points' checks go with their last fore readings.
  const RunChecks& checks = report.checks;
  const bool closes = checks.misclosure.has_value();
  KnownPointCheck& closing = kept_->closing;
  if (closes) {
    closing.setup = checks.setups - 1;
    closing.line = checks.closingLine;
    closing.point = checks.closingPoint;
    closing.height = checks.closingHeight.value_or(0);
    closing.knownHeight = checks.knownHeight.value_or(0);
    closing.knownFrom = checks.knownFrom;
    closing.distance = checks.distance;
    closing.misclosure = *checks.misclosure;
    closing.allowed = checks.allowed;
    closing.withinTolerance = checks.withinTolerance;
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
      point.height = report.reduction.startHeight;
    } else if (sight != kNoSight) {
      point.height = report.reduction.sights[sight].height;
      while (nextKnown < knownPoints.size() && knownPoints[nextKnown].line < point.line) ++nextKnown;
      if (nextKnown < knownPoints.size() && knownPoints[nextKnown].line == point.line) {
        point.knownPoint = &knownPoints[nextKnown];
      } else if (closes && point.line == checks.closingLine) {
        point.knownPoint = &closing;
      }
    }
    next_.PointCommitted(point);
    point.knownPoint = nullptr;
    while (nextFound < found.size() && found[nextFound].line <= point.line) SendWarning(found[nextFound++]);
  }
  while (nextFound < found.size()) SendWarning(found[nextFound++]);
  RunSummary summary = run;
  // The summary shares the run (the points sent point into it) and holds
  // it for as long as a receiver keeps the summary.
  summary.levelling = std::shared_ptr<const ReducedRun>(kept_, &kept_->run);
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
