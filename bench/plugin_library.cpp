/*
 * Turns a failed load or a path that does not convert into a message on stderr and exit code 1, so
 * callers get back usable values and need no error branch.
 */
#include "bench/plugin_library.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

TolvarenHost::PluginLibrary LoadOrExit(const char* path) {
  TolvarenHost::LoadError error;
  std::optional<TolvarenHost::PluginLibrary> library = TolvarenHost::PluginLibrary::Load(path, error);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, error.message.c_str());
    std::exit(1);
  }
  // Returning *library alone would copy, since it is an lvalue inside the optional.
  return std::move(*library);
}

}  // namespace

PluginLibrary::PluginLibrary(const char* path) : library_(LoadOrExit(path)) {}

std::u16string AsciiToUtf16(const std::string& path) {
  std::optional<std::u16string> wide = TolvarenHost::Utf8ToUtf16(path);
  if (!wide) {
    std::fprintf(stderr, "not a UTF-8 path: %s\n", path.c_str());
    std::exit(1);
  }
  return std::move(*wide);
}
