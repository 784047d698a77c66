/*
 * Starts the writing thread with signals blocked: a new thread inherits its creator's mask, so the
 * caller's is changed around the creation and then restored.
 */
#include <pthread.h>

#include <csignal>
#include <utility>

#include "tools/levelview/stages/writing_thread.h"

namespace Levelview {

std::thread StartWritingThread(std::function<void()> body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigdelset(&all, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace Levelview
