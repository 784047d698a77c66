// The level data sink of levelview: collects runs and points the way a host
// does, drives the progress bar and answers the cancel check.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_COLLECTING_SINK_H
#define TOLVAREN_TOOLS_LEVELVIEW_COLLECTING_SINK_H

#include <optional>

#include "plugin/tolvaren.h"
#include "tools/levelview/interrupt_watch.h"
#include "tools/levelview/level_data.h"
#include "tools/levelview/progress_bar.h"

namespace Levelview {

class CollectingSink final : public ILevelDataSink {
 public:
  CollectingSink(FileImport& result, ProgressBar& progress, const InterruptWatch& interrupt)
      : result_(result), progress_(progress), interrupt_(interrupt) {}

  void Reserved0() override { Reserved(0); }
  void BeginImport(std::int32_t totalLength) override;
  void SetProgress(std::int32_t position) override;
  void EndImport() override;
  bool ContinueImport() override;
  void SetRunName(const char* name) override;
  void Reserved6() override { Reserved(6); }
  void Reserved7() override { Reserved(7); }
  void Reserved8() override { Reserved(8); }
  void Reserved9() override { Reserved(9); }
  void Reserved10() override { Reserved(10); }
  void Reserved11() override { Reserved(11); }
  void SetPairedProcedureA(bool paired) override { CurrentRun().pairedA = paired; }
  void SetPairedProcedureB(bool paired) override { CurrentRun().pairedB = paired; }
  void BeginPoint() override;
  void CommitPoint() override;
  void Reserved16() override { Reserved(16); }
  void Reserved17() override { Reserved(17); }
  void SetPointName(const char* name) override;
  void SetPointValue(double value) override;
  void SetSightValueB(double value) override;
  void SetBlockNumber(std::int32_t block) override;
  void SetSightValueA(double value) override;
  void Reserved23() override { Reserved(23); }
  void SetSightKind(std::int32_t kind) override;
  std::int32_t QuerySightKind(std::int32_t which) override;
  void Reserved26() override { Reserved(26); }
  void Reserved27() override { Reserved(27); }
  void Reserved28() override { Reserved(28); }
  void Reserved29() override { Reserved(29); }
  void MarkBackSightLine(std::int32_t lineNumber) override;
  void MarkForeSightLine(std::int32_t lineNumber) override;

 private:
  // The run that points belong to; points sent before any run name go to a
  // run without a name.
  Run& CurrentRun();
  // Drops the point begun last if it was never committed.
  void DropOpenPoint();
  void Reserved(int slot);

  FileImport& result_;
  ProgressBar& progress_;
  const InterruptWatch& interrupt_;
  std::optional<Point> openPoint_;
};

}  // namespace Levelview

#endif
