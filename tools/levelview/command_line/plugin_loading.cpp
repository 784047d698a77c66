/*
 * Wraps the host helper's loader, first adapting the path and then turning its structured error
 * into one line of text for the user.
 */
#include "tools/levelview/command_line/plugin_loading.h"

#include <optional>

namespace Levelview {

std::optional<TolvarenHost::PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error) {
  TolvarenHost::LoadError loadError;
  std::optional<TolvarenHost::PluginLibrary> library = TolvarenHost::PluginLibrary::Load(LoaderPath(path), loadError);
  if (!library) {
    if (loadError.kind == TolvarenHost::LoadError::kNotAPlugin) {
      // Shows the path as the user gave it, not the form passed to the loader.
      error = path + " is not a Tolvaren plug-in: " + loadError.message;
    } else {
      error = "cannot load the plug-in: " + loadError.message;
    }
  }
  return library;
}

}  // namespace Levelview
