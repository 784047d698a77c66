// Ctrl-C during an import: SIGINT (on Windows the console's Ctrl-C or
// Ctrl-Break event) sets a flag that the sink's cancel check reads, so the
// plug-in ends the import cleanly instead of the process dying.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_INTERRUPT_WATCH_H
#define TOLVAREN_TOOLS_LEVELVIEW_INTERRUPT_WATCH_H

#if !defined(_WIN32)
#include <csignal>
#endif

namespace Levelview {

class InterruptWatch {
 public:
  // Catches SIGINT once: a second Ctrl-C ends the process as usual. A SIGINT
  // that the parent set to be ignored stays ignored (on Windows: a process
  // started with Ctrl-C turned off gets none). Only one watch may exist at
  // a time, since a signal handler can reach only one flag.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Requested() const;

 private:
#if !defined(_WIN32)
  struct sigaction previous_ {};
#endif
  bool installed_ = false;
};

}  // namespace Levelview

#endif
