/*
 * Prints one file's first warnings as they come; the destructor reports how many more followed.
 */
#include "tools/levelview/terminal/warning_printer.h"

namespace Levelview {

WarningPrinter::~WarningPrinter() {
  if (count_ <= kShownPerFile) return;
  stream_.WriteLine(path_ + ": warning: " + std::to_string(count_ - kShownPerFile) + " more warnings not shown");
}

void WarningPrinter::Print(const WarningRecord& warning) {
  // Counted before the test: the 50th warning still prints, the 51st is only counted.
  if (++count_ > kShownPerFile) return;
  if (warning.line > 0) {
    stream_.WriteLine(path_ + ":" + std::to_string(warning.line) + ": warning: " + warning.message);
  } else {
    stream_.WriteLine(path_ + ": warning: " + warning.message);
  }
}

}  // namespace Levelview
