// Ctrl-C during an import: SIGINT sets a flag that the sink's cancel check
// reads, so the plug-in ends the import cleanly instead of the process dying.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_INTERRUPT_WATCH_H
#define TOLVAREN_TOOLS_LEVELVIEW_INTERRUPT_WATCH_H

#include <csignal>

namespace Levelview {

class InterruptWatch {
 public:
  // Catches SIGINT once: a second Ctrl-C ends the process as usual. A SIGINT
  // that the parent set to be ignored stays ignored. Only one watch may exist
  // at a time, since a signal handler can reach only one flag.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Requested() const;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

}  // namespace Levelview

#endif
