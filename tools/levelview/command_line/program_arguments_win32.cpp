// The arguments on Windows: argv holds them in the ANSI code page, which
// cannot name every file, so they are taken from the UTF-16 command line.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "plugin/tolvaren_host.h"
#include "tools/levelview/command_line/program_arguments.h"

namespace Levelview {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + 1, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(TolvarenHost::WideToUtf8(wide[i]));
  ::LocalFree(static_cast<HLOCAL>(wide));
  return arguments;
}

}  // namespace Levelview
