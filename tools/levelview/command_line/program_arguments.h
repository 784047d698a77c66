// The command line's arguments as levelview works with them: UTF-8 texts.
// On POSIX systems they are the bytes of argv; on Windows the UTF-16
// command line, split as the C runtime splits it, and converted.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_PROGRAM_ARGUMENTS_H
#define TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_PROGRAM_ARGUMENTS_H

#include <string>
#include <vector>

namespace Levelview {

// The arguments after the program's name; `argc` and `argv` are main's.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace Levelview

#endif
