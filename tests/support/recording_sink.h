// A level data sink that records every call, one line per call, so a test
// compares the whole conversation with the expected one.
#ifndef TOLVAREN_TESTS_RECORDING_SINK_H
#define TOLVAREN_TESTS_RECORDING_SINK_H

#include <cstdint>
#include <string>

#include "plugin/tolvaren.h"

// What RecordingSink throws when told to fail a call.
struct SinkFault {
  std::int64_t call;
};

class RecordingSink : public ILevelDataSink {
 public:
  // What QuerySightKind answers: the kind set last on the current point (as
  // a host does), or a fixed value.
  static constexpr std::int32_t kEchoKind = INT32_MIN;
  std::int32_t queryAnswer = kEchoKind;
  // ContinueImport answers false from this call on (0 is the first call).
  std::int64_t stopAtContinue = -1;
  // The call with this index (0 is the first call of all) is logged and then
  // throws SinkFault; -1: no call throws.
  std::int64_t throwAtCall = -1;

  std::string log;

  void Reserved0() override { Unexpected("Reserved0"); }
  void BeginImport(std::int32_t totalLength) override { Line("BeginImport " + std::to_string(totalLength)); }
  void SetProgress(std::int32_t position) override { Line("SetProgress " + std::to_string(position)); }
  void EndImport() override { Line("EndImport"); }
  bool ContinueImport() override;
  void SetRunName(const char* name) override { Line("SetRunName " + Quote(name)); }
  void Reserved6() override { Unexpected("Reserved6"); }
  void Reserved7() override { Unexpected("Reserved7"); }
  void Reserved8() override { Unexpected("Reserved8"); }
  void Reserved9() override { Unexpected("Reserved9"); }
  void Reserved10() override { Unexpected("Reserved10"); }
  void Reserved11() override { Unexpected("Reserved11"); }
  void SetPairedProcedureA(bool paired) override {
    Line(std::string("SetPairedProcedureA ") + (paired ? "true" : "false"));
  }
  void SetPairedProcedureB(bool paired) override {
    Line(std::string("SetPairedProcedureB ") + (paired ? "true" : "false"));
  }
  void BeginPoint() override;
  void CommitPoint() override { Line("CommitPoint"); }
  void Reserved16() override { Unexpected("Reserved16"); }
  void Reserved17() override { Unexpected("Reserved17"); }
  void SetPointName(const char* name) override { Line("SetPointName " + Quote(name)); }
  void SetPointValue(double value) override { Line("SetPointValue " + Number(value)); }
  void SetSightValueB(double value) override { Line("SetSightValueB " + Number(value)); }
  void SetBlockNumber(std::int32_t block) override { Line("SetBlockNumber " + std::to_string(block)); }
  void SetSightValueA(double value) override { Line("SetSightValueA " + Number(value)); }
  void Reserved23() override { Unexpected("Reserved23"); }
  void SetSightKind(std::int32_t kind) override;
  std::int32_t QuerySightKind(std::int32_t which) override;
  void Reserved26() override { Unexpected("Reserved26"); }
  void Reserved27() override { Unexpected("Reserved27"); }
  void Reserved28() override { Unexpected("Reserved28"); }
  void Reserved29() override { Unexpected("Reserved29"); }
  void MarkBackSightLine(std::int32_t lineNumber) override { Line("MarkBackSightLine " + std::to_string(lineNumber)); }
  void MarkForeSightLine(std::int32_t lineNumber) override { Line("MarkForeSightLine " + std::to_string(lineNumber)); }

  // A text as the log shows it: in single quotes, bytes outside printable
  // ASCII as \xNN.
  static std::string Quote(const char* text);
  // A double as the log shows it: shortest round-trip digits, so -0, NaN and
  // the last bit are all visible; a NaN also shows its bits.
  static std::string Number(double value);

 private:
  void Line(const std::string& text);
  void Unexpected(const char* name) { Line(std::string("UNEXPECTED ") + name); }

  std::int64_t calls_ = 0;
  std::int64_t continueCalls_ = 0;
  std::int32_t currentKind_ = 0;
};

#endif
