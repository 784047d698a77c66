#include "tools/levelview/warning_printer.h"

#include <cstdio>

namespace Levelview {

WarningPrinter::~WarningPrinter() {
  if (count_ <= kShownPerFile) return;
  progress_.Erase();
  std::fprintf(stderr, "%s: warning: %zu more warnings not shown\n", path_.c_str(), count_ - kShownPerFile);
}

void WarningPrinter::Print(const WarningRecord& warning) {
  if (++count_ > kShownPerFile) return;
  progress_.Erase();
  if (warning.line > 0) {
    std::fprintf(stderr, "%s:%d: warning: %s\n", path_.c_str(), warning.line, warning.message.c_str());
  } else {
    std::fprintf(stderr, "%s: warning: %s\n", path_.c_str(), warning.message.c_str());
  }
}

}  // namespace Levelview
