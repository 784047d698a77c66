// Warnings on stderr as "FILE:LINE: warning: WHAT", the form editors jump
// to, each a whole line of the ErrorStream, which erases the progress bar
// first.
// A damaged file can yield a warning per line, so after kShownPerFile of a
// file, the import's and the reduction's together, the rest are only
// counted.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_WARNING_PRINTER_H
#define TOLVAREN_TOOLS_LEVELVIEW_WARNING_PRINTER_H

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

#include "tools/levelview/error_stream.h"
#include "tools/levelview/level_data.h"

namespace Levelview {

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
