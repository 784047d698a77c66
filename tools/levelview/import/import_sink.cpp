/*
 * Turns the plug-in's stream of calls into run, point, warning and summary records for one
 * receiver. SetProgress counts the lines, BeginPoint stamps that count on a single reused point,
 * the setters fill it, and CommitPoint checks it against the raw line before sending it. Whatever
 * is still open is settled by the next call that starts something: a new point drops an
 * uncommitted one, and a new run or the end of the import also closes the run. The totals gather
 * in outcome_, whose summary goes out last.
 */
#include "tools/levelview/import/import_sink.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tools/levelview/import/line_checks.h"

namespace Levelview {
namespace {

// A fixed-width field keeps its padding; people read the name without it.
std::string_view WithoutTrailingSpaces(const char* text) {
  // The view points into the caller's text and is good only as long as that text. Leading spaces
  // stay: " A1  " gives " A1".
  std::string_view view(text);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return view;
}

// A record's text as people read it, without the spaces around it.
std::string_view WithoutSurroundingSpaces(std::string_view view) {
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return view;
}

std::string PluralText(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What a Ctrl-Z or NUL before the end of the file keeps from the plug-in.
std::string CutMessage(const RawLines::Cut& cut) {
  std::string text = std::string(cut.byte == 0 ? "a NUL byte" : "a Ctrl-Z (0x1A)") +
                     (cut.atLineStart ? " at the start of this line" : "") +
                     " ends the text the plug-in reads: " + PluralText(cut.bytesNotRead, "byte", "bytes") +
                     " from there to the end of the file";
  const std::int32_t first = cut.atLineStart ? cut.line : cut.line + 1;
  const std::int32_t last = (cut.atLineStart ? cut.line - 1 : cut.line) + cut.linesNotRead;
  if (last > first) {
    text += ", lines " + std::to_string(first) + " to " + std::to_string(last) + ",";
  } else if (last == first) {
    text += ", line " + std::to_string(first) + ",";
  }
  return text + " are not read";
}

}  // namespace

// Apart from the path, the sink holds only references and a pointer to what it is given, so those
// objects must outlive it.
ImportSink::ImportSink(std::string path, RecordReceiver& receiver, TextDecoder& decoder, RawLines& rawLines,
                       ProgressBar& progress, const InterruptWatch& interrupt, WarningPrinter* warnings)
    : path_(std::move(path)),
      receiver_(receiver),
      decoder_(decoder),
      rawLines_(rawLines),
      progress_(progress),
      interrupt_(interrupt),
      warnings_(warnings) {}

void ImportSink::BeginImport(std::int32_t totalLength) {
  outcome_.begun = true;
  progress_.Begin(totalLength);
  FileHeading heading;
  heading.path = path_;
  heading.length = totalLength;
  receiver_.FileBegins(heading);
  for (WarningRecord& warning : pending_) Warn(warning.line, std::move(warning.message));
  pending_.clear();
}

void ImportSink::SetProgress(std::int32_t position) {
  // The plug-in reports progress once for every line it handles.
  ++outcome_.summary.lines;
  // The count just raised is also the current line number, which BeginPoint reads.
  progress_.Update(position);
}

// The open point goes before its run, so that its drop is still counted in the run's summary.
// Notes and late warnings are gathered before FileEnds, which carries their totals. After a cancel
// the rest of the file is not gone through for warnings.
void ImportSink::EndImport() {
  DropOpenPoint();
  EndRun();
  if (!outcome_.summary.cancelled) {
    const RawLines::Cut cut = rawLines_.FinishLines();
    WarnLoneCarriageReturns();
    if (cut.bytesAfter > 0) Warn(cut.line, CutMessage(cut));
  }
  TakeNotes();
  outcome_.ended = true;
  progress_.End();
  receiver_.FileEnds(outcome_.summary);
}

bool ImportSink::ContinueImport() {
  // Once set, the flag stays set, so every later answer is false too.
  if (interrupt_.Requested()) outcome_.summary.cancelled = true;
  return !outcome_.summary.cancelled;
}

void ImportSink::SetRunName(const char* name) {
  DropOpenPoint();
  EndRun();
  runOpen_ = true;
  runHeadingSent_ = false;
  run_ = RunHeading();
  // Named runs count from 1, which leaves 0 for points before the first of them. The fresh heading
  // also forgets the paired flags, so these must come after the run name and before the first
  // point, which sends the heading.
  run_.number = ++outcome_.summary.runs;
  run_.name.emplace();
  decoder_.ToUtf8(WithoutTrailingSpaces(name), *run_.name);
  runSummary_ = RunSummary();
  runSummary_.number = run_.number;
}

void ImportSink::BeginPoint() {
  DropOpenPoint();
  const std::int32_t line = outcome_.summary.lines;
  if (!runOpen_) {
    // Points before the first run start belong to run 0, which has no name.
    runOpen_ = true;
    runHeadingSent_ = false;
    run_ = RunHeading();
    runSummary_ = RunSummary();
    Warn(line, "a point before the first run start (record 61): it belongs to no run");
  }
  SendRunHeading();
  pointOpen_ = true;
  point_.run = run_.number;
  point_.line = line;
  // The name keeps its room until SetPointName replaces it.
  nameSent_ = false;
  // Emptied by assigning empty optionals: plain stores, no test first.
  point_.block = {};
  point_.value = {};
  point_.valueA = {};
  point_.valueB = {};
  point_.valueAUnreadable = false;
  point_.valueBUnreadable = false;
  point_.kind = {};
  point_.backSightLine = {};
  point_.foreSightLine = {};
  // The label keeps its room too: CheckRawLine sets it before the point is sent.
}

// A commit without an open point does nothing. The name is cleared if none was sent, since the
// reused record still holds the previous point's. The line check must come before the point is
// sent: it fills in the label and the unreadable flags.
void ImportSink::CommitPoint() {
  if (!pointOpen_) return;
  pointOpen_ = false;
  if (!nameSent_) point_.name.Clear();
  CheckRawLine(point_.line, point_.IsSight());
  ++runSummary_.points;
  ++outcome_.summary.points;
  if (run_.number == 0) ++outcome_.summary.pointsBeforeFirstRun;
  receiver_.PointCommitted(point_);
}

void ImportSink::SetPointName(const char* name) {
  if (!pointOpen_) return;
  nameSent_ = true;
  Decode(WithoutTrailingSpaces(name), point_.name);
}

// Like the other setters, this ignores a value that comes while no point is open.
void ImportSink::SetPointValue(double value) {
  if (pointOpen_) point_.value = value;
}

void ImportSink::SetSightValueB(double value) {
  if (pointOpen_) point_.valueB = value;
}

// A block number alone is enough to make IsSight true, and so decides which line check the point
// gets.
void ImportSink::SetBlockNumber(std::int32_t block) {
  if (pointOpen_) point_.block = block;
}

void ImportSink::SetSightValueA(double value) {
  if (pointOpen_) point_.valueA = value;
}

void ImportSink::SetSightKind(std::int32_t kind) {
  if (pointOpen_) point_.kind = kind;
}

std::int32_t ImportSink::QuerySightKind(std::int32_t /*which*/) {
  // The kind just set on the current point; 0 when there is none.
  return pointOpen_ && point_.kind ? *point_.kind : 0;
}

void ImportSink::MarkBackSightLine(std::int32_t lineNumber) {
  if (pointOpen_) point_.backSightLine = lineNumber;
}

void ImportSink::MarkForeSightLine(std::int32_t lineNumber) {
  if (pointOpen_) point_.foreSightLine = lineNumber;
}

void ImportSink::SendRunHeading() {
  if (runHeadingSent_) return;
  runHeadingSent_ = true;
  receiver_.RunBegins(run_);
}

void ImportSink::EndRun() {
  if (!runOpen_) return;
  // A run without points has not sent its heading yet; sending it here gives each RunEnds its
  // RunBegins.
  SendRunHeading();
  runOpen_ = false;
  runSummary_.cancelled = outcome_.summary.cancelled;
  receiver_.RunEnds(runSummary_);
}

void ImportSink::DropOpenPoint() {
  if (!pointOpen_) return;
  pointOpen_ = false;
  if (!nameSent_) point_.name.Clear();
  ++runSummary_.dropped;
  ++outcome_.summary.dropped;
  // Dropped sights are only counted. For a run start with a blank value the line check stays
  // silent, so the warning below is the only one; a value such as "abc" gets both.
  if (!point_.IsSight()) {
    // A run start whose value reads as zero is begun but never committed.
    CheckRawLine(point_.line, false);
    Warn(point_.line, "the run start \"" + std::string(point_.name) +
                          "\" has no start height (the value in columns 25 to 34 is blank or zero): its starting "
                          "point is left out");
  }
}

void ImportSink::TakeNotes() {
  std::vector<FileNote>& notes = outcome_.summary.notes;
  // The list is rebuilt from the start, so a second call would not double the notes.
  notes.clear();
  for (const RawLines::Note& raw : rawLines_.NotesPassed()) {
    FileNote& note = notes.emplace_back();
    note.line = raw.line;
    note.job = raw.job;
    const std::string_view bytes = WithoutSurroundingSpaces(raw.text);
    if (decoder_.IsUtf8Already(bytes)) {
      note.text.assign(bytes);
    } else {
      decoder_.ToUtf8(bytes, note.text);
    }
  }
  outcome_.summary.notesLeftOut = rawLines_.NotesLeftOut();
}

void ImportSink::Decode(std::string_view bytes, RecordText& text) {
  if (decoder_.IsUtf8Already(bytes)) {
    text.Assign(bytes);
    return;
  }
  // Text that is UTF-8 already skips this buffer, which is kept between calls to reuse its room.
  decoder_.ToUtf8(bytes, converted_);
  text.Assign(converted_);
}

void ImportSink::Warn(std::int32_t line, std::string message) {
  WarningRecord warning;
  warning.line = line;
  warning.message = std::move(message);
  // Counted and sent to the receiver even when nothing is printed.
  ++outcome_.summary.warnings;
  if (warnings_ != nullptr) warnings_->Print(warning);
  receiver_.Warning(warning);
}

void ImportSink::CheckRawLine(std::int32_t line, bool sight) {
  const std::string_view raw = rawLines_.Line(line);
  // Fetching the line may have passed others with lone carriage returns; their warnings go out
  // ahead of this line's own.
  if (!rawLines_.LinesWithLoneCarriageReturns().empty()) WarnLoneCarriageReturns();
  messages_.clear();
  if (sight) {
    // The label as the file gives it: the reduction reads set-ups from it.
    const std::string_view label = SightLabel(raw);
    Decode(label, point_.label);
    // The values the plug-in sent only serve the message text here. A field such as "1.2x" sets
    // the flag, while the number read from it stays in the point.
    const UnreadableValues unreadable = CheckSightValues(raw, point_, messages_);
    point_.valueAUnreadable = unreadable.valueA;
    point_.valueBUnreadable = unreadable.valueB;
    CheckSightLabel(label, messages_);
  } else {
    // Without this a run's starting point would carry the label of an earlier sight.
    point_.label.Clear();
    CheckRunStartLine(raw, point_, messages_);
  }
  for (std::string& message : messages_) Warn(line, std::move(message));
}

void ImportSink::WarnLoneCarriageReturns() {
  std::vector<std::int32_t>& lines = rawLines_.LinesWithLoneCarriageReturns();
  if (lines.empty()) return;
  // Taken out first: a warning sent on may reach this again.
  const std::vector<std::int32_t> found = std::move(lines);
  // Emptying the list, which belongs to rawLines_, keeps a line from being reported again at the
  // next check.
  lines.clear();
  for (const std::int32_t line : found) {
    Warn(line,
         "a carriage return without a line feed: the plug-in ends lines only at line feeds (CR LF or LF), so "
         "what follows is part of this line");
  }
}

void ImportSink::Reserved(int slot) {
  std::vector<int>& called = outcome_.reservedSlotsCalled;
  // Each slot is listed once, in the order of first calls, however often it is called.
  if (std::find(called.begin(), called.end(), slot) == called.end()) called.push_back(slot);
}

}  // namespace Levelview
