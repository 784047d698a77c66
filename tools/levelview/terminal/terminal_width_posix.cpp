// The terminal on POSIX systems: isatty, TIOCGWINSZ, and SIGWINCH when it
// is resized.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "tools/levelview/terminal/terminal_width.h"

namespace Levelview {
namespace {

constexpr int kDefaultColumns = 80;

// Set by SIGWINCH: the terminal's width is asked again at the next draw.
volatile std::sig_atomic_t windowChanged = 1;

extern "C" void OnWindowChange(int /*signal*/) { windowChanged = 1; }

}  // namespace

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WatchTerminalWidth() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

bool TerminalWidthChanged() { return windowChanged != 0; }

int TerminalColumns(int known) {
  if (known > 0 && windowChanged == 0) return known;
  windowChanged = 0;
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

}  // namespace Levelview
