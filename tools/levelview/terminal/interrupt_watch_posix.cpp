#include "tools/levelview/terminal/interrupt_watch.h"

namespace Levelview {
namespace {

// The one place a signal handler can write to.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void OnInterrupt(int /*signal*/) { interruptRequested = 1; }

}  // namespace

InterruptWatch::InterruptWatch() {
  interruptRequested = 0;
  if (sigaction(SIGINT, nullptr, &previous_) != 0 || previous_.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: reads and writes in progress go on; SA_RESETHAND: the next
  // Ctrl-C is not caught.
  action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
  installed_ = sigaction(SIGINT, &action, nullptr) == 0;
}

InterruptWatch::~InterruptWatch() {
  if (installed_) sigaction(SIGINT, &previous_, nullptr);
}

bool InterruptWatch::Requested() const { return interruptRequested != 0; }

}  // namespace Levelview
