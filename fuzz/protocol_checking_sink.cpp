/*
 * Acts as the host for one import and turns the call order into a small state machine. Each call
 * passes through Enter, directly or by way of EnterRecordCall and EnterPointCall, then has its own
 * checks, updates the state and ends with MaybeThrow. phase_ tracks the place in the import, while
 * a few flags track the open point and the paired flags. Expected lengths, progress and line
 * numbers come from expected_. After the import, the caller uses CheckCompleted or CheckAbandoned,
 * depending on how it ended.
 */
#include "fuzz/protocol_checking_sink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ProtocolCheckingSink::ProtocolCheckingSink(std::string_view fileBytes, const SinkBehaviour& behaviour)
    : expected_(fileBytes), behaviour_(behaviour) {}

void ProtocolCheckingSink::CheckCompleted() const {
  Expect(phase_ == Phase::kEnded, "the import returned without EndImport");
  // A planned throw is excused only if its call was never reached. After 10 calls, numbered 0 to
  // 9, throwAtCall 10 passes, but 9 means the exception was swallowed on the way.
  Expect(behaviour_.throwAtCall < 0 || behaviour_.throwAtCall >= calls_, "the sink's exception did not reach the host");
}

void ProtocolCheckingSink::CheckAbandoned(const InjectedFault& fault) const {
  Expect(fault.call == behaviour_.throwAtCall, "a different call's exception arrived");
  // Enter has already counted the throwing call: a throw at index 3 leaves calls_ at 4, and any
  // later call would raise it further.
  Expect(fault.call == calls_ - 1, "calls came after the one that threw");
}

void ProtocolCheckingSink::Enter(const char* name, bool isPairedA) {
  Expect(phase_ != Phase::kEnded, "a call after EndImport");
  lastCall_ = name;
  ++calls_;
  // One comparison covers both mistakes: A with no B pending, and any other call, even a second B,
  // while A is still due.
  Expect(pairedBPending_ == isPairedA, isPairedA ? "SetPairedProcedureA without SetPairedProcedureB before it"
                                                 : "SetPairedProcedureB not followed by SetPairedProcedureA");
}

void ProtocolCheckingSink::EnterRecordCall(const char* name, bool isPairedA) {
  Enter(name, isPairedA);
  Expect(phase_ == Phase::kInLine, "a record call outside a line");
}

void ProtocolCheckingSink::EnterPointCall(const char* name) {
  EnterRecordCall(name);
  Expect(pointOpen_, "point data without a BeginPoint on this line");
}

// Runs after the checks and state changes of a call, so a call that breaks the protocol aborts
// even when it was chosen to throw.
void ProtocolCheckingSink::MaybeThrow() const {
  if (calls_ - 1 == behaviour_.throwAtCall) throw InjectedFault{calls_ - 1};
}

void ProtocolCheckingSink::CheckText(const char* text, const char* what) const {
  Expect(text != nullptr, what);
  // Reading up to the NUL is what a host does; AddressSanitizer reports a
  // text without one.
  static_cast<void>(std::strlen(text));
}

void ProtocolCheckingSink::BeginImport(std::int32_t totalLength) {
  Enter("BeginImport");
  Expect(phase_ == Phase::kNotBegun, "BeginImport twice");
  Expect(totalLength == expected_.Length(), "BeginImport's length is not the length of the file's text");
  length_ = totalLength;
  phase_ = Phase::kBetweenLines;
  MaybeThrow();
}

bool ProtocolCheckingSink::ContinueImport() {
  Enter("ContinueImport");
  Expect(phase_ == Phase::kBetweenLines || phase_ == Phase::kInLine, "ContinueImport out of turn");
  Expect(expected_.HasMoreLines(), "ContinueImport for a line the text does not have");
  // Compared before the increment, so cancelAtLine 0 refuses the first line and -1 matches none.
  const bool goOn = linesStarted_ != behaviour_.cancelAtLine;
  ++linesStarted_;
  // A point does not carry over to the next line, even if it was never committed.
  pointOpen_ = false;
  phase_ = goOn ? Phase::kProgressExpected : Phase::kEndExpected;
  MaybeThrow();
  return goOn;
}

void ProtocolCheckingSink::SetProgress(std::int32_t position) {
  Enter("SetProgress");
  Expect(phase_ == Phase::kProgressExpected, "SetProgress without a ContinueImport that answered true");
  // Expect is a function, so TakeLine runs once for each accepted line; a cancelled line never
  // gets here.
  Expect(position == expected_.TakeLine(), "SetProgress is not the length of the lines before");
  Expect(position >= lastProgress_, "progress went back");
  Expect(position <= length_, "progress beyond the length given to BeginImport");
  lastProgress_ = position;
  phase_ = Phase::kInLine;
  MaybeThrow();
}

void ProtocolCheckingSink::EndImport() {
  Enter("EndImport");
  Expect(phase_ == Phase::kBetweenLines || phase_ == Phase::kInLine || phase_ == Phase::kEndExpected,
         "EndImport out of turn");
  // A cancelled import may leave lines unread. A text without lines may end straight after
  // BeginImport.
  Expect(phase_ == Phase::kEndExpected || !expected_.HasMoreLines(), "EndImport before the last line");
  phase_ = Phase::kEnded;
  MaybeThrow();
}

void ProtocolCheckingSink::SetRunName(const char* name) {
  EnterRecordCall("SetRunName");
  CheckText(name, "SetRunName without a text");
  MaybeThrow();
}

void ProtocolCheckingSink::SetPairedProcedureB(bool paired) {
  EnterRecordCall("SetPairedProcedureB");
  // paired_ still holds the last completed pair here, so false then true passes, and true then
  // false fails.
  Expect(paired || !paired_, "the paired procedure switched off");
  pairedBPending_ = true;
  pairedBValue_ = paired;
  MaybeThrow();
}

void ProtocolCheckingSink::SetPairedProcedureA(bool paired) {
  EnterRecordCall("SetPairedProcedureA", true);
  Expect(paired == pairedBValue_, "the two paired-procedure flags differ");
  pairedBPending_ = false;
  paired_ = paired;
  MaybeThrow();
}

void ProtocolCheckingSink::BeginPoint() {
  EnterRecordCall("BeginPoint");
  pointOpen_ = true;
  pointKind_ = 0;
  // lastAnswer_ keeps its old value, which is why its readers test queried_ first.
  queried_ = false;
  marked_ = false;
  MaybeThrow();
}

void ProtocolCheckingSink::CommitPoint() {
  EnterPointCall("CommitPoint");
  // A mark is owed only when the answer equals the kind. A point never queried, or answered with
  // another kind, commits without one.
  Expect(!queried_ || lastAnswer_ != pointKind_ || marked_, "no line mark although the host confirmed the kind");
  pointOpen_ = false;
  MaybeThrow();
}

void ProtocolCheckingSink::SetPointName(const char* name) {
  EnterPointCall("SetPointName");
  CheckText(name, "SetPointName without a text");
  Expect(std::strlen(name) <= 4, "a point name longer than its field");
  MaybeThrow();
}

// Only the timing of the call is checked; any value is accepted.
void ProtocolCheckingSink::SetPointValue(double /*value*/) {
  EnterPointCall("SetPointValue");
  MaybeThrow();
}

void ProtocolCheckingSink::SetSightValueB(double /*value*/) {
  EnterPointCall("SetSightValueB");
  MaybeThrow();
}

void ProtocolCheckingSink::SetBlockNumber(std::int32_t /*block*/) {
  EnterPointCall("SetBlockNumber");
  MaybeThrow();
}

void ProtocolCheckingSink::SetSightValueA(double /*value*/) {
  EnterPointCall("SetSightValueA");
  MaybeThrow();
}

void ProtocolCheckingSink::SetSightKind(std::int32_t kind) {
  EnterPointCall("SetSightKind");
  Expect(kind >= SightKindBack && kind <= SightKindFixed, "a kind outside 1 to 4");
  // The range check above excludes 0, so 0 can stand for no kind yet. Refusing a second kind also
  // keeps a query's answer comparable with the kind it was asked about.
  Expect(pointKind_ == 0, "a second kind for one point");
  pointKind_ = kind;
  MaybeThrow();
}

std::int32_t ProtocolCheckingSink::QuerySightKind(std::int32_t which) {
  EnterPointCall("QuerySightKind");
  Expect(which == -1, "QuerySightKind asked with something other than -1");
  Expect(pointKind_ == SightKindBack || pointKind_ == SightKindFore, "QuerySightKind without a back or fore kind");
  Expect(!queried_, "QuerySightKind twice for one point");
  queried_ = true;
  // A fixed answer lets a run play a host that disagrees with the kind, where a line mark must not
  // follow.
  lastAnswer_ = behaviour_.echoKind ? pointKind_ : behaviour_.fixedQueryAnswer;
  MaybeThrow();
  return lastAnswer_;
}

// Shared by both mark calls, which enter the call first and throw afterwards, so a mark counts as
// one call.
void ProtocolCheckingSink::MarkLine(std::int32_t lineNumber, std::int32_t kind) {
  Expect(pointKind_ == kind, "a line mark for the other kind");
  Expect(queried_ && lastAnswer_ == kind, "a line mark the host's answer did not ask for");
  Expect(!marked_, "two line marks for one point");
  Expect(lineNumber == expected_.LineNumber(), "a line mark with a number that is not the current line's");
  marked_ = true;
}

void ProtocolCheckingSink::MarkBackSightLine(std::int32_t lineNumber) {
  EnterPointCall("MarkBackSightLine");
  MarkLine(lineNumber, SightKindBack);
  MaybeThrow();
}

void ProtocolCheckingSink::MarkForeSightLine(std::int32_t lineNumber) {
  EnterPointCall("MarkForeSightLine");
  MarkLine(lineNumber, SightKindFore);
  MaybeThrow();
}

void ProtocolCheckingSink::Fail(const char* what) const {
  // The index printed is numbered like throwAtCall, from 0; before any call it is -1 with the name
  // "nothing". Aborting, unlike throwing, cannot be caught by the code under test.
  std::fprintf(stderr, "import protocol broken at call %lld (%s): %s\n", static_cast<long long>(calls_ - 1), lastCall_,
               what);
  std::abort();
}
