/*
 * Serves one file after another, with an atomic count shared by the threads that print.
 */
#include "tools/levelview/warning_printer.h"

namespace Levelview {

void WarningPrinter::BeginFile(std::string path) {
  path_ = std::move(path);
  count_ = 0;
}

void WarningPrinter::EndFile() {
  // Zeroed as it is read, so a second EndFile prints nothing.
  const std::size_t count = count_.exchange(0);
  if (count <= kShownPerFile) return;
  stream_.WriteLine(path_ + ": warning: " + std::to_string(count - kShownPerFile) + " more warnings not shown");
}

void WarningPrinter::Print(const WarningRecord& warning) {
  // Each call gets its own earlier count, whichever thread makes it: 49 still prints, 50 does not.
  if (count_.fetch_add(1, std::memory_order_relaxed) >= kShownPerFile) return;
  if (warning.line > 0) {
    stream_.WriteLine(path_ + ":" + std::to_string(warning.line) + ": warning: " + warning.message);
  } else {
    stream_.WriteLine(path_ + ": warning: " + warning.message);
  }
}

}  // namespace Levelview
