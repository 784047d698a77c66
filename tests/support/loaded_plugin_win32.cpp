// The Windows host's way in: LoadLibraryW and GetProcAddress for the
// factory; automation strings are OleAut32's, freed with its SysFreeString.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/loaded_plugin.h"

namespace {

// The plug-in sits beside the test program, as plug-ins sit beside a host.
std::wstring PluginFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.erase(path.find_last_of(L"\\/") + 1);
  for (const char* p = TOLVAREN_PLUGIN_PATH; *p != '\0'; ++p) path += static_cast<wchar_t>(*p);
  return path;
}

}  // namespace

LoadedPlugin::LoadedPlugin() : handle_(::LoadLibraryW(PluginFile().c_str())) {
  if (handle_ == nullptr) {
    std::fprintf(stderr, "cannot load %ls: error %lu\n", PluginFile().c_str(), ::GetLastError());
    std::abort();
  }
  FARPROC create = ::GetProcAddress(static_cast<HMODULE>(handle_), "CreatePluginVelk");
  if (create == nullptr) {
    std::fprintf(stderr, "plug-in lacks CreatePluginVelk: error %lu\n", ::GetLastError());
    std::abort();
  }
  create_ = reinterpret_cast<Plugin::IVelkBasedMIP* (*)()>(reinterpret_cast<void*>(create));
  // OleAut32's functions are WINAPI (__stdcall on x86); these plain
  // functions call them.
  free_ = [](BSTR text) { ::SysFreeString(text); };
  length_ = [](BSTR text) -> std::uint32_t { return ::SysStringLen(text); };
}

LoadedPlugin::~LoadedPlugin() { ::FreeLibrary(static_cast<HMODULE>(handle_)); }

std::u16string LoadedPlugin::TakeString(BSTR text) const {
  std::u16string result(text, text + StringLength(text));
  FreeString(text);
  return result;
}
