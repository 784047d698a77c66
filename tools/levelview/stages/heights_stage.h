// The stage between the record queue and a writer that reduces the
// levelling: it holds back each run's points and warnings until the run
// ends, then reduces the run (reduction.h), checks it (run_checks.h) and
// passes the points on with their heights, the reduction's warnings among
// them at their lines, and the run's end with the reduced run attached.
// Memory is bounded by one run, and a run is held back only up to
// kMostHeldPoints points: a longer one (no levelling run is) is passed on
// without heights, with a warning. Run 0 (points before the first run
// start) passes through as it comes and is not reduced. The reduced run
// it sends holds its own copy of the names and labels, so that it can
// cross to another thread after the points it was made from are gone.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HEIGHTS_STAGE_H
#define TOLVAREN_TOOLS_LEVELVIEW_HEIGHTS_STAGE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "levelling/known_heights.h"
#include "levelling/reduced_run.h"
#include "levelling/run_checks.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/terminal/error_stream.h"

namespace Levelview {

class HeightStage final : public RecordReceiver {
 public:
  static constexpr std::size_t kMostHeldPoints = 100000;

  // Passes everything on to `next`, checking against a copy of `known`. The
  // reduction's warnings are also printed by `warnings`, which counts them
  // with the import's, unless it is null.
  HeightStage(RecordReceiver& next, const KnownHeights& known, const CheckSettings& settings, WarningPrinter* warnings);

  // The reduction's warnings passed on so far, over all files. Read it on
  // the thread that calls the stage, or after RecordQueue::Drain.
  std::size_t WarningsSent() const { return warningsSent_; }

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override;
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  // A held record: a point or a warning, by its index in its list.
  struct Held {
    Held(bool isPoint, std::size_t at) : point(isPoint), index(at) {}
    bool point;
    std::size_t index;
  };
  // Builds the reduction's input from the held points and reduces the run,
  // `cutShort` when the import was cancelled before the run's end.
  void Reduce(bool cutShort);
  void SendWarning(const ReductionWarning& warning);
  // Passes the held records on as they are and stops holding the run.
  void GiveUp(std::int32_t line);

  RecordReceiver& next_;
  KnownHeights known_;
  CheckSettings settings_;
  WarningPrinter* printer_;  // prints the reduction's warnings; null: nothing printed

  std::string path_;
  bool holding_ = false;  // a run's records are being held
  bool pairedFlag_ = false;
  std::string runName_;
  std::vector<PointRecord> points_;  // kept at their size, so names keep their room
  std::size_t pointCount_ = 0;
  std::vector<WarningRecord> warnings_;
  std::vector<Held> held_;
  // Per held point: its index in the reduction's sights, kStart for the
  // run's starting point, kNoSight for another point.
  std::vector<std::size_t> sightOf_;
  // The run being passed on, shared with the receivers that keep it.
  struct KeptRun;
  std::shared_ptr<KeptRun> kept_;

  std::size_t fileWarnings_ = 0;  // the reduction's warnings in this file
  std::size_t warningsSent_ = 0;
};

}  // namespace Levelview

#endif
