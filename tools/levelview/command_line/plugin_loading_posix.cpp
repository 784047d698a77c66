// The plug-in's place on POSIX systems: the executable's folder from
// /proc/self/exe.
#include <unistd.h>

#include <vector>

#include "tools/levelview/command_line/plugin_loading.h"

namespace Levelview {

// Without a slash the system loader would search its library path; "my.so" becomes "./my.so".
std::string LoaderPath(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

std::string DefaultPluginPath() {
  std::vector<char> buffer(4096);
  std::string folder;
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "tolvaren.so";
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
    // counts as cut and is doubled.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string executable(buffer.data(), static_cast<std::size_t>(length));
      // Keeps the trailing slash, so names can be appended directly.
      folder = executable.substr(0, executable.rfind('/') + 1);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  std::string beside = folder + "tolvaren.so";
  // Tests existence only; a file that cannot be loaded is still chosen.
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder + TOLVAREN_PLUGIN_FROM_BINDIR;
}

GUID PluginId(Plugin::IVelkBasedMIP& plugin) { return plugin.GetId(); }

}  // namespace Levelview
