// Standard error as both threads use it: the importing thread draws the
// progress bar and prints the import's warnings, the writing thread prints
// the reduction's. Each line is written whole and the bar is erased first,
// so a warning never lands on the bar's line; the bar comes back at its
// next redraw. Any thread may call any operation. The warnings of a file
// are printed through a WarningPrinter.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_ERROR_STREAM_H
#define TOLVAREN_TOOLS_LEVELVIEW_ERROR_STREAM_H

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "tools/levelview/import/level_data.h"

namespace Levelview {

class ErrorStream {
 public:
  // Writes to `file`, standard error unless a test gives another.
  explicit ErrorStream(std::FILE* file = stderr) : file_(file) {}

  // Writes `line` and a line feed, the status line erased first.
  void WriteLine(std::string_view line);
  // Shows `status` as the status line in place of the one shown, if any.
  void DrawStatus(std::string_view status);
  // Erases the status line, if one is shown.
  void EraseStatus();
  // Whether a status line is shown (it may be erased by another thread at
  // any moment).
  bool StatusShown() const { return statusShown_.load(std::memory_order_relaxed); }

 private:
  void EraseStatusLocked();

  std::FILE* file_;
  std::mutex mutex_;
  std::atomic<bool> statusShown_{false};
};

// Warnings on the stream as "FILE:LINE: warning: WHAT", the form editors
// jump to, each a whole line. A damaged file can yield a warning per line,
// so after kShownPerFile of a file, the import's and the reduction's
// together, the rest are only counted.
class WarningPrinter {
 public:
  static constexpr std::size_t kShownPerFile = 50;

  explicit WarningPrinter(ErrorStream& stream) : stream_(stream) {}
  WarningPrinter(const WarningPrinter&) = delete;
  WarningPrinter& operator=(const WarningPrinter&) = delete;

  // Begins the warnings of the file `path`. Call it while no thread prints.
  void BeginFile(std::string path);
  // Prints a warning of the file, from either thread.
  void Print(const WarningRecord& warning);
  // Prints what the file's warnings that were not shown add up to. Call it
  // once no thread prints any more of the file's warnings.
  void EndFile();

 private:
  ErrorStream& stream_;
  std::string path_;
  std::atomic<std::size_t> count_{0};
};

}  // namespace Levelview

#endif
