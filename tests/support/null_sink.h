// A level data sink that ignores every call: what an import costs by itself,
// and a base for sinks that look at only a few calls.
#ifndef TOLVAREN_TESTS_NULL_SINK_H
#define TOLVAREN_TESTS_NULL_SINK_H

#include <cstdint>

#include "plugin/tolvaren.h"

class NullSink : public ILevelDataSink {
 public:
  void Reserved0() override {}
  void BeginImport(std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  void EndImport() override {}
  bool ContinueImport() override { return true; }
  void SetRunName(const char*) override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  void Reserved9() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  void SetPairedProcedureA(bool) override {}
  void SetPairedProcedureB(bool) override {}
  void BeginPoint() override {}
  void CommitPoint() override {}
  void Reserved16() override {}
  void Reserved17() override {}
  void SetPointName(const char*) override {}
  void SetPointValue(double) override {}
  void SetSightValueB(double) override {}
  void SetBlockNumber(std::int32_t) override {}
  void SetSightValueA(double) override {}
  void Reserved23() override {}
  void SetSightKind(std::int32_t) override {}
  std::int32_t QuerySightKind(std::int32_t) override { return 0; }
  void Reserved26() override {}
  void Reserved27() override {}
  void Reserved28() override {}
  void Reserved29() override {}
  void MarkBackSightLine(std::int32_t) override {}
  void MarkForeSightLine(std::int32_t) override {}
};

#endif
