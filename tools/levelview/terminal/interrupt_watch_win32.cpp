// Ctrl-C on Windows: a console control handler, which the system calls on
// a thread of its own. The first Ctrl-C or Ctrl-Break sets the flag; the
// handler then hands the next one on to the system's, which ends the
// process at once.
#include <windows.h>

#include <atomic>

#include "tools/levelview/terminal/interrupt_watch.h"

namespace Levelview {
namespace {

// The one place the handler can write to.
std::atomic<bool> interruptRequested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  return interruptRequested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  interruptRequested = false;
  installed_ = ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

InterruptWatch::~InterruptWatch() {
  if (installed_) ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

bool InterruptWatch::Requested() const { return interruptRequested.load(); }

}  // namespace Levelview
