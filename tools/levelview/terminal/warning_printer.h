// Warnings on stderr as "FILE:LINE: warning: WHAT", the form editors jump
// to, each a whole line of the ErrorStream, which erases the progress bar
// first.
// A damaged file can yield a warning per line, so after kShownPerFile of a
// file the rest are only counted.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_WARNING_PRINTER_H
#define TOLVAREN_TOOLS_LEVELVIEW_WARNING_PRINTER_H

#include <cstddef>
#include <string>
#include <utility>

#include "tools/levelview/import/level_data.h"
#include "tools/levelview/terminal/error_stream.h"

namespace Levelview {

class WarningPrinter {
 public:
  static constexpr std::size_t kShownPerFile = 50;

  WarningPrinter(ErrorStream& stream, std::string path) : stream_(stream), path_(std::move(path)) {}
  // Prints what the file's warnings that were not shown add up to.
  ~WarningPrinter();
  WarningPrinter(const WarningPrinter&) = delete;
  WarningPrinter& operator=(const WarningPrinter&) = delete;

  void Print(const WarningRecord& warning);

 private:
  ErrorStream& stream_;
  std::string path_;
  std::size_t count_ = 0;
};

}  // namespace Levelview

#endif
