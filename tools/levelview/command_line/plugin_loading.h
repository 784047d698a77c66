// Which plug-in levelview loads, and loading it through the host helper
// header (plugin/tolvaren_host.h) with levelview's messages.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_PLUGIN_LOADING_H
#define TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_PLUGIN_LOADING_H

#include <optional>
#include <string>

#include "plugin/tolvaren_host.h"

namespace Levelview {

// Loads the library at `path`; a path without a slash (on Windows: without
// a slash, backslash or drive) names a file in the current directory, not
// one on the library search path. On failure
// returns none and describes why in `error`, with the loader's message.
std::optional<TolvarenHost::PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error);

// `path` as the loader gets it: in the current directory when it names no
// folder.
std::string LoaderPath(const std::string& path);

// The plug-in levelview loads when no --plugin is given: tolvaren.so
// (tolvaren.dll on Windows) beside the running executable (as in the build
// folder and the Windows zip), else the one installed with it
// (TOLVAREN_PLUGIN_FROM_BINDIR, relative to the executable's folder).
std::string DefaultPluginPath();

// The plug-in's identifier (GetId, which Windows declares with the result
// as an argument).
GUID PluginId(Plugin::IVelkBasedMIP& plugin);

}  // namespace Levelview

#endif
