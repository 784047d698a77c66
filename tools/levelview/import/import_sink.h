// The level data sink of levelview: turns the plug-in's calls into records
// (level_data.h) and sends them on to a RecordReceiver as they come, checks
// the raw line behind each point, drives the progress bar and answers the
// cancel check. Nothing of the file is kept beyond the point being built.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_IMPORT_SINK_H
#define TOLVAREN_TOOLS_LEVELVIEW_IMPORT_SINK_H

#include <optional>
#include <string>
#include <vector>

#include "plugin/tolvaren.h"
#include "tools/levelview/import/level_data.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/input/raw_lines.h"
#include "tools/levelview/input/text_encoding.h"
#include "tools/levelview/terminal/error_stream.h"
#include "tools/levelview/terminal/interrupt_watch.h"
#include "tools/levelview/terminal/progress_bar.h"

namespace Levelview {

// What the sink saw of the protocol itself.
struct ImportOutcome {
  bool begun = false;  // BeginImport came
  bool ended = false;  // EndImport came
  FileSummary summary;
  // Calls of sink operations the plug-in never makes, by slot number.
  std::vector<int> reservedSlotsCalled;
};

class ImportSink final : public ILevelDataSink {
 public:
  // `path` is the name shown; `rawLines` reads the file the plug-in
  // imports; `warnings` may be null (nothing printed).
  ImportSink(std::string path, RecordReceiver& receiver, TextDecoder& decoder, RawLines& rawLines,
             ProgressBar& progress, const InterruptWatch& interrupt, WarningPrinter* warnings);

  const ImportOutcome& Outcome() const { return outcome_; }
  // A warning about the file to send right after the file heading.
  void WarnAtBegin(std::int32_t line, std::string message) { pending_.push_back({line, std::move(message)}); }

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
  void SetPairedProcedureA(bool paired) override { run_.pairedA = paired; }
  void SetPairedProcedureB(bool paired) override { run_.pairedB = paired; }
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
  // Sends the current run's heading once, before its first point.
  void SendRunHeading();
  // Ends the current run, if any, with its summary.
  void EndRun();
  // Drops the point begun last if it was never committed.
  void DropOpenPoint();
  void Warn(std::int32_t line, std::string message);
  // The job and note records the raw lines passed, as UTF-8, into the
  // file's summary.
  void TakeNotes();
  // The file's bytes as UTF-8 into a record's text.
  void Decode(std::string_view bytes, RecordText& text);
  // Warnings of the raw line at `line`, and of lines passed on the way.
  void CheckRawLine(std::int32_t line, bool sight);
  void WarnLoneCarriageReturns();
  void Reserved(int slot);

  std::string path_;
  RecordReceiver& receiver_;
  TextDecoder& decoder_;
  RawLines& rawLines_;
  ProgressBar& progress_;
  const InterruptWatch& interrupt_;
  WarningPrinter* warnings_;
  ImportOutcome outcome_;

  bool runOpen_ = false;
  bool runHeadingSent_ = false;
  RunHeading run_;
  RunSummary runSummary_;
  bool pointOpen_ = false;
  PointRecord point_;
  bool nameSent_ = false;              // SetPointName came for the open point
  std::vector<std::string> messages_;  // reused by the line checks
  std::string converted_;              // reused by Decode
  std::vector<WarningRecord> pending_;
};

}  // namespace Levelview

#endif
