// The plug-in's place on Windows: the executable's folder from
// GetModuleFileNameW; the loader takes the UTF-16 path (LoadLibraryW, in
// the host helper header).
#include <windows.h>

#include <optional>
#include <vector>

#include "tools/levelview/command_line/plugin_loading.h"

namespace Levelview {

std::string LoaderPath(const std::string& path) {
  // LoadLibraryW looks a bare name up on the search path, the application's
  // folder and the system's among them.
  return path.find_first_of("/\\:") == std::string::npos ? ".\\" + path : path;
}

std::string DefaultPluginPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  std::wstring executable;
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "tolvaren.dll";
    if (length < buffer.size()) {
      executable.assign(buffer.data(), length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::wstring folder = executable.substr(0, executable.find_last_of(L"\\/") + 1);
  const std::wstring beside = folder + L"tolvaren.dll";
  if (::GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return TolvarenHost::WideToUtf8(beside);
  return TolvarenHost::WideToUtf8(folder) + TOLVAREN_PLUGIN_FROM_BINDIR;
}

GUID PluginId(Plugin::IVelkBasedMIP& plugin) {
  GUID id{};
  plugin.GetId(&id);
  return id;
}

}  // namespace Levelview
