// A level data sink that checks, call by call, that the plug-in keeps the
// import protocol, and aborts the process at the first call that breaks it:
// - BeginImport comes first and once, with the length of the file's text;
//   EndImport comes last and once, and nothing follows it.
// - Each line is a ContinueImport; when it answers true, SetProgress follows
//   with that line's progress (never decreasing, never above the length);
//   when it answers false, EndImport follows. There are as many lines as the
//   text holds, unless the import was cancelled.
// - Point data comes only after a BeginPoint on the same line and before the
//   point's CommitPoint; texts are NUL-terminated and a point name has at
//   most four characters; kinds are 1 to 4.
// - QuerySightKind (asked with -1) follows a back or fore kind, and the line
//   marks follow only the answer that matches that kind, with the number of
//   the current line.
// - The paired-procedure flags come B then A, equal, and never switch off.
// - The reserved slots are never called.
#ifndef TOLVAREN_FUZZ_PROTOCOL_CHECKING_SINK_H
#define TOLVAREN_FUZZ_PROTOCOL_CHECKING_SINK_H

#include <cstdint>
#include <string_view>

#include "fuzz/expected_framing.h"
#include "plugin/tolvaren.h"

// What the sink throws when told to fail a call.
struct InjectedFault {
  std::int64_t call;
};

// How the sink plays the host's part.
struct SinkBehaviour {
  // ContinueImport answers false for this line (0 is the first); -1: never.
  std::int64_t cancelAtLine = -1;
  // The call with this index (0 is BeginImport) throws InjectedFault; -1:
  // none.
  std::int64_t throwAtCall = -1;
  // QuerySightKind answers the kind set last, as a host does, when true;
  // otherwise `fixedQueryAnswer`.
  bool echoKind = true;
  std::int32_t fixedQueryAnswer = 0;
};

class ProtocolCheckingSink final : public ILevelDataSink {
 public:
  ProtocolCheckingSink(std::string_view fileBytes, const SinkBehaviour& behaviour);

  // Checks the end of an import that returned normally: it ended, and it saw
  // every line unless it was cancelled.
  void CheckCompleted() const;
  // Checks the end of an import that InjectedFault left: no call came after
  // the one that threw.
  void CheckAbandoned(const InjectedFault& fault) const;

  void Reserved0() override { Fail("Reserved0 called"); }
  void BeginImport(std::int32_t totalLength) override;
  void SetProgress(std::int32_t position) override;
  void EndImport() override;
  bool ContinueImport() override;
  void SetRunName(const char* name) override;
  void Reserved6() override { Fail("Reserved6 called"); }
  void Reserved7() override { Fail("Reserved7 called"); }
  void Reserved8() override { Fail("Reserved8 called"); }
  void Reserved9() override { Fail("Reserved9 called"); }
  void Reserved10() override { Fail("Reserved10 called"); }
  void Reserved11() override { Fail("Reserved11 called"); }
  void SetPairedProcedureA(bool paired) override;
  void SetPairedProcedureB(bool paired) override;
  void BeginPoint() override;
  void CommitPoint() override;
  void Reserved16() override { Fail("Reserved16 called"); }
  void Reserved17() override { Fail("Reserved17 called"); }
  void SetPointName(const char* name) override;
  void SetPointValue(double value) override;
  void SetSightValueB(double value) override;
  void SetBlockNumber(std::int32_t block) override;
  void SetSightValueA(double value) override;
  void Reserved23() override { Fail("Reserved23 called"); }
  void SetSightKind(std::int32_t kind) override;
  std::int32_t QuerySightKind(std::int32_t which) override;
  void Reserved26() override { Fail("Reserved26 called"); }
  void Reserved27() override { Fail("Reserved27 called"); }
  void Reserved28() override { Fail("Reserved28 called"); }
  void Reserved29() override { Fail("Reserved29 called"); }
  void MarkBackSightLine(std::int32_t lineNumber) override;
  void MarkForeSightLine(std::int32_t lineNumber) override;

 private:
  enum class Phase { kNotBegun, kBetweenLines, kProgressExpected, kInLine, kEndExpected, kEnded };

  // Counts the call and checks that nothing came after EndImport and that
  // SetPairedProcedureA follows SetPairedProcedureB.
  void Enter(const char* name, bool isPairedA = false);
  // A call that belongs to the record of the current line.
  void EnterRecordCall(const char* name, bool isPairedA = false);
  // A call that describes the point begun last on the current line.
  void EnterPointCall(const char* name);
  // Throws InjectedFault when the call just entered is the one to fail.
  void MaybeThrow() const;
  void CheckText(const char* text, const char* what) const;
  void MarkLine(std::int32_t lineNumber, std::int32_t kind);
  void Expect(bool condition, const char* what) const {
    if (!condition) Fail(what);
  }
  [[noreturn]] void Fail(const char* what) const;

  ExpectedFraming expected_;
  SinkBehaviour behaviour_;
  Phase phase_ = Phase::kNotBegun;
  std::int64_t calls_ = 0;
  std::int64_t linesStarted_ = 0;
  std::int32_t lastProgress_ = 0;
  std::int32_t length_ = 0;
  bool pointOpen_ = false;
  std::int32_t pointKind_ = 0;   // kind set on the open point, 0 for none
  std::int32_t lastAnswer_ = 0;  // QuerySightKind's answer on this point
  bool queried_ = false;         // QuerySightKind was asked on this point
  bool marked_ = false;          // a line mark was sent on this point
  bool paired_ = false;          // the flags the last run start sent
  bool pairedBPending_ = false;  // B was sent, A must follow
  bool pairedBValue_ = false;
  const char* lastCall_ = "nothing";
};

#endif
