// The arguments on POSIX systems: argv's bytes as they are, which are UTF-8
// wherever file names are.
#include "tools/levelview/command_line/program_arguments.h"

namespace Levelview {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace Levelview
