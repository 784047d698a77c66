// The road of levelview's records: the sink (recording_sink.h) turns the
// plug-in's calls into records and sends them to a RecordReceiver, which is
// either a format writer (output/*_writer.h) or a stage that works on the
// records and passes them on to the next receiver.
//
// Records arrive in file order: FileBegins; per run RunBegins, its points,
// RunEnds; FileEnds. Warnings come between them, as soon as they are found.
// A file that cannot be imported yields FileFailed alone. A stage that needs
// a whole run (heights known only when a set-up completes, a summary after
// the run) may hold back a run's points until RunEnds, so its memory is
// bounded by one run and not by the file; it must pass every call on, in
// the same order per kind. References are valid only during the call.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_RECORD_RECEIVER_H
#define TOLVAREN_TOOLS_LEVELVIEW_RECORD_RECEIVER_H

#include <string>

#include "tools/levelview/import/level_data.h"

namespace Levelview {

class RecordReceiver {
 public:
  virtual void FileBegins(const FileHeading& file) = 0;
  virtual void RunBegins(const RunHeading& run) = 0;
  virtual void PointCommitted(const PointRecord& point) = 0;
  virtual void RunEnds(const RunSummary& run) = 0;
  virtual void Warning(const WarningRecord& warning) = 0;
  virtual void FileEnds(const FileSummary& file) = 0;
  // `path` as given; `message` says why, for a person.
  virtual void FileFailed(const std::string& path, const std::string& message) = 0;

 protected:
  ~RecordReceiver() = default;
};

}  // namespace Levelview

#endif
