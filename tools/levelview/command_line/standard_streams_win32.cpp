// The standard streams on Windows: binary mode, so that the output equals
// the POSIX build's byte for byte (CSV keeps its own CR LF, nothing else
// gets one) and standard input is read to its real end; a console shows
// UTF-8 and understands the progress bar's "\r\x1b[K".
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "tools/levelview/command_line/standard_streams.h"

namespace Levelview {

StandardStreams::StandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  DWORD mode = 0;
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  const bool console =
      ::GetConsoleMode(error, &mode) != 0 || ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  if (!console) return;
  const UINT codePage = ::GetConsoleOutputCP();
  if (codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) outputCodePage_ = codePage;
  if (::GetConsoleMode(error, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    errorMode_ = mode;
    errorModeChanged_ = true;
  }
}

StandardStreams::~StandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (errorModeChanged_) ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), errorMode_);
  if (outputCodePage_ != 0) ::SetConsoleOutputCP(outputCodePage_);
}

}  // namespace Levelview
