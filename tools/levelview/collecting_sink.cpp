/*
 * Gathers what a plug-in sends during an import into result_. A point is built up in openPoint_
 * from BeginPoint on, and CommitPoint moves it into the newest run; the calls that set a field of
 * it do nothing while no point is open. A point still open when another point, a run name or the
 * end of the import arrives is dropped and counted in its run.
 */
#include "tools/levelview/collecting_sink.h"

#include <algorithm>

namespace Levelview {

void CollectingSink::BeginImport(std::int32_t totalLength) {
  result_.begun = true;
  result_.totalLength = totalLength;
  progress_.Begin(totalLength);
}

void CollectingSink::SetProgress(std::int32_t position) {
  // The plug-in reports progress once for every line it handles.
  ++result_.lines;
  progress_.Update(position);
}

void CollectingSink::EndImport() {
  DropOpenPoint();
  result_.ended = true;
  progress_.End();
}

bool CollectingSink::ContinueImport() {
  if (interrupt_.Requested()) result_.cancelled = true;
  // A cancel sticks: once it is recorded, every later call returns false without depending on what
  // Requested() says then.
  return !result_.cancelled;
}

void CollectingSink::SetRunName(const char* name) {
  // Must come before the new run is added, so that the drop is counted in the run where the point
  // was begun.
  DropOpenPoint();
  Run run;
  run.name = name;
  result_.runs.push_back(std::move(run));
}

void CollectingSink::BeginPoint() {
  DropOpenPoint();
  CurrentRun();
  Point point;
  point.line = result_.lines;
  openPoint_ = std::move(point);
}

void CollectingSink::CommitPoint() {
  if (!openPoint_) return;
  CurrentRun().points.push_back(std::move(*openPoint_));
  // Moving out of an optional leaves it engaged, so without this reset the committed point would
  // also be counted as dropped.
  openPoint_.reset();
}

void CollectingSink::SetPointName(const char* name) {
  if (openPoint_) openPoint_->name = name;
}

void CollectingSink::SetPointValue(double value) {
  if (openPoint_) openPoint_->value = value;
}

void CollectingSink::SetSightValueB(double value) {
  if (openPoint_) openPoint_->valueB = value;
}

void CollectingSink::SetBlockNumber(std::int32_t block) {
  if (openPoint_) openPoint_->block = block;
}

void CollectingSink::SetSightValueA(double value) {
  if (openPoint_) openPoint_->valueA = value;
}

void CollectingSink::SetSightKind(std::int32_t kind) {
  if (openPoint_) openPoint_->kind = kind;
}

std::int32_t CollectingSink::QuerySightKind(std::int32_t /*which*/) {
  // The kind just set on the current point; 0 when there is none.
  return openPoint_ && openPoint_->kind ? *openPoint_->kind : 0;
}

void CollectingSink::MarkBackSightLine(std::int32_t lineNumber) {
  if (openPoint_) openPoint_->backSightLine = lineNumber;
}

void CollectingSink::MarkForeSightLine(std::int32_t lineNumber) {
  if (openPoint_) openPoint_->foreSightLine = lineNumber;
}

Run& CollectingSink::CurrentRun() {
  if (result_.runs.empty()) result_.runs.emplace_back();
  return result_.runs.back();
}

void CollectingSink::DropOpenPoint() {
  if (!openPoint_) return;
  ++CurrentRun().droppedPoints;
  openPoint_.reset();
}

void CollectingSink::Reserved(int slot) {
  std::vector<int>& called = result_.reservedSlotsCalled;
  // Keeps each slot once, in the order of first calls: 6, 9, 6 is stored as 6, 9.
  if (std::find(called.begin(), called.end(), slot) == called.end()) called.push_back(slot);
}

}  // namespace Levelview
