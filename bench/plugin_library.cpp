#include "bench/plugin_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

PluginLibrary::PluginLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    std::exit(1);
  }
  void* factory = dlsym(handle_, "CreatePluginVelk");
  if (factory == nullptr) {
    std::fprintf(stderr, "%s lacks CreatePluginVelk\n", path);
    std::exit(1);
  }
  create_ = reinterpret_cast<Plugin::IVelkBasedMIP* (*)()>(factory);
}

PluginLibrary::~PluginLibrary() { dlclose(handle_); }

std::u16string AsciiToUtf16(const std::string& path) { return std::u16string(path.begin(), path.end()); }
