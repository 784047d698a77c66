// The writing thread's start. On POSIX systems signals go to the importing
// thread, whose handlers expect them, so the writing thread's writes are
// never interrupted; SIGPIPE stays, so that output into a closed pipe
// (levelview ... | head) ends levelview, as it ends any filter. Windows
// delivers Ctrl-C on a thread of its own and has no SIGPIPE: a write into
// a closed pipe fails, and levelview says so.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_STAGES_WRITING_THREAD_H
#define TOLVAREN_TOOLS_LEVELVIEW_STAGES_WRITING_THREAD_H

#include <functional>
#include <thread>

namespace Levelview {

std::thread StartWritingThread(std::function<void()> body);

}  // namespace Levelview

#endif
