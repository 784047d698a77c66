// Warnings on stderr as "FILE:LINE: warning: WHAT", the form editors jump
// to; the progress bar is erased first and comes back at its next redraw.
// A damaged file can yield a warning per line, so after kShownPerFile of a
// file the rest are only counted.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_WARNING_PRINTER_H
#define TOLVAREN_TOOLS_LEVELVIEW_WARNING_PRINTER_H

#include <cstddef>
#include <string>

#include "tools/levelview/level_data.h"
#include "tools/levelview/progress_bar.h"

namespace Levelview {

class WarningPrinter {
 public:
  static constexpr std::size_t kShownPerFile = 50;

  WarningPrinter(ProgressBar& progress, std::string path) : progress_(progress), path_(std::move(path)) {}
  // Prints what the file's warnings that were not shown add up to.
  ~WarningPrinter();
  WarningPrinter(const WarningPrinter&) = delete;
  WarningPrinter& operator=(const WarningPrinter&) = delete;

  void Print(const WarningRecord& warning);

 private:
  ProgressBar& progress_;
  std::string path_;
  std::size_t count_ = 0;
};

}  // namespace Levelview

#endif
