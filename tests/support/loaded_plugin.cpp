#include "tests/support/loaded_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVAREN_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLVAREN_LEAK_CHECKED 1
#endif

// Under LeakSanitizer, which reports at exit, the module stays mapped after
// dlclose so that a report can name the plug-in's functions.
#if defined(TOLVAREN_LEAK_CHECKED)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif

template <class Function>
Function Lookup(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "plug-in lacks %s: %s\n", name, dlerror());
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

LoadedPlugin::LoadedPlugin() : handle_(dlopen(TOLVAREN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL | kKeepMapped)) {
  if (handle_ == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", TOLVAREN_PLUGIN_PATH, dlerror());
    std::abort();
  }
  create_ = Lookup<Plugin::IVelkBasedMIP* (*)()>(handle_, "CreatePluginVelk");
  free_ = Lookup<void (*)(BSTR)>(handle_, "SysFreeString");
  length_ = Lookup<std::uint32_t (*)(BSTR)>(handle_, "SysStringLen");
}

LoadedPlugin::~LoadedPlugin() { dlclose(handle_); }

std::u16string LoadedPlugin::TakeString(BSTR text) const {
  std::u16string result(text, text + StringLength(text));
  FreeString(text);
  return result;
}
