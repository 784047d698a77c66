#include "tools/levelview/command_line/plugin_loading.h"

#include <unistd.h>

#include <optional>
#include <vector>

namespace Levelview {

std::optional<TolvarenHost::PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error) {
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  TolvarenHost::LoadError loadError;
  std::optional<TolvarenHost::PluginLibrary> library = TolvarenHost::PluginLibrary::Load(file, loadError);
  if (!library) {
    if (loadError.kind == TolvarenHost::LoadError::kNotAPlugin) {
      error = path + " is not a Tolvaren plug-in: " + loadError.message;
    } else {
      error = "cannot load the plug-in: " + loadError.message;
    }
  }
  return library;
}

std::string DefaultPluginPath() {
  std::vector<char> buffer(4096);
  std::string folder;
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "tolvaren.so";
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string executable(buffer.data(), static_cast<std::size_t>(length));
      folder = executable.substr(0, executable.rfind('/') + 1);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  std::string beside = folder + "tolvaren.so";
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder + TOLVAREN_PLUGIN_FROM_BINDIR;
}

}  // namespace Levelview
