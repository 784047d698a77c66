// The console on Windows: standard error is a console when it has a console
// mode; its width is that of the console window, asked at every draw.
#include <windows.h>

#include "tools/levelview/terminal/terminal_width.h"

namespace Levelview {
namespace {

constexpr int kDefaultColumns = 80;

}  // namespace

bool StderrIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void WatchTerminalWidth() {}

bool TerminalWidthChanged() { return false; }

int TerminalColumns(int /*known*/) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  return kDefaultColumns;
}

}  // namespace Levelview
