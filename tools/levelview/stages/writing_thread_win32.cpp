/*
 * Starts the body on a new thread with no signal setup.
 */
#include <utility>

#include "tools/levelview/stages/writing_thread.h"

namespace Levelview {

std::thread StartWritingThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace Levelview
