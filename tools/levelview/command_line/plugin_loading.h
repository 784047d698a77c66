// Which plug-in levelview loads, and loading it through the host helper
// header (plugin/tolvaren_host.h) with levelview's messages.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_PLUGIN_LOADING_H
#define TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_PLUGIN_LOADING_H

#include <optional>
#include <string>

#include "plugin/tolvaren_host.h"

namespace Levelview {

// Loads the library at `path`; a path without a slash names a file in the
// current directory, not one on the library search path. On failure
// returns none and describes why in `error`, with the loader's message.
std::optional<TolvarenHost::PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error);

// The plug-in levelview loads when no --plugin is given: tolvaren.so beside
// the running executable (as in the build folder), else the one installed
// with it (TOLVAREN_PLUGIN_FROM_BINDIR, relative to the executable's folder).
std::string DefaultPluginPath();

}  // namespace Levelview

#endif
