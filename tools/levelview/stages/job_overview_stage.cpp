/*
 * Records what the overview needs from each file and run, then forwards the call, so an entry is
 * in place before the next receiver sees the same event.
 */
#include "tools/levelview/stages/job_overview_stage.h"

#include "levelling/reduced_run.h"

namespace Levelview {

void JobOverviewStage::FileBegins(const FileHeading& file) {
  overview_.files.emplace_back().path = file.path;
  next_.FileBegins(file);
}

void JobOverviewStage::RunEnds(const RunSummary& run) {
  // A run passed on without a reduction leaves no entry.
  if (run.levelling != nullptr) overview_.runs.push_back(OverviewOf(*run.levelling, run.number));
  next_.RunEnds(run);
}

void JobOverviewStage::FileEnds(const FileSummary& file) {
  // Fills the entry added last, so a file must end before the next one begins.
  if (!overview_.files.empty()) {
    FileOverview& entry = overview_.files.back();
    entry.notes = file.notes;
    entry.notesLeftOut = file.notesLeftOut;
    entry.runs = file.runs;
    entry.cancelled = file.cancelled;
  }
  next_.FileEnds(file);
}

void JobOverviewStage::FileFailed(const std::string& path, const std::string& message) {
  // A file that cannot be imported yields this call alone (record_receiver.h).
  FileOverview& entry = overview_.files.emplace_back();
  entry.path = path;
  entry.failure = message;
  next_.FileFailed(path, message);
}

}  // namespace Levelview
