#include "tests/support/loaded_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVAREN_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLVAREN_LEAK_CHECKED 1
#endif

#if defined(_WIN32)
// The plug-in sits beside the test program, as plug-ins sit beside a host.
std::string PluginFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return TOLVAREN_PLUGIN_PATH;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.erase(path.find_last_of(L"\\/") + 1);
  return TolvarenHost::WideToUtf8(path) + TOLVAREN_PLUGIN_PATH;
}
#else
std::string PluginFile() { return TOLVAREN_PLUGIN_PATH; }
#endif

TolvarenHost::PluginLibrary LoadOrAbort() {
  const std::string file = PluginFile();
  TolvarenHost::LoadError error;
  std::optional<TolvarenHost::PluginLibrary> library = TolvarenHost::PluginLibrary::Load(file, error);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", file.c_str(), error.message.c_str());
    std::abort();
  }
#if defined(TOLVAREN_LEAK_CHECKED)
  // LeakSanitizer reports at exit: the module stays mapped after dlclose so
  // that a report can name the plug-in's functions. Opening the loaded
  // library again with RTLD_NOLOAD adds that flag to it.
  dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
  return std::move(*library);
}

}  // namespace

LoadedPlugin::LoadedPlugin() : library_(LoadOrAbort()) {}
