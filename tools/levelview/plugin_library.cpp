/*
 * Loads a plug-in with dlopen, looks up its factory and its string release function, and finds the
 * default library beside the executable. Load builds a PluginLibrary only once both symbols are
 * found, and closes the handle on each failure after that.
 */
#include "tools/levelview/plugin_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "tools/levelview/utf16_text.h"

namespace Levelview {
namespace {

std::string LoaderMessage() {
  // dlerror clears the message it returns, so each failure reads it once, and before dlclose,
  // which could replace it.
  const char* message = dlerror();
  return message != nullptr ? message : "unknown error";
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = "cannot load the plug-in: " + LoaderMessage();
    return nullptr;
  }
  void* create = dlsym(handle, "CreatePluginVelk");
  if (create == nullptr) {
    error = path + " is not a Tolvaren plug-in: " + LoaderMessage();
    dlclose(handle);
    return nullptr;
  }
  void* freeString = dlsym(handle, "SysFreeString");
  if (freeString == nullptr) {
    error = path + " is not a Tolvaren plug-in: " + LoaderMessage();
    dlclose(handle);
    return nullptr;
  }
  // dlsym hands out data pointers; these name functions.
  return std::unique_ptr<PluginLibrary>(new PluginLibrary(
      handle, reinterpret_cast<Plugin::IVelkBasedMIP* (*)()>(create), reinterpret_cast<void (*)(BSTR)>(freeString)));
}

// Objects from Create run code in this library, so they must be released before it is closed.
PluginLibrary::~PluginLibrary() { dlclose(handle_); }

std::string PluginLibrary::TakeText(BSTR text) const {
  if (text == nullptr) return std::string();
  // The view ends at the first null character and points into `text`, so the conversion has to
  // come before the release.
  std::string result = Utf16ToUtf8(std::u16string_view(text));
  freeString_(text);
  return result;
}

std::string DefaultPluginPath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "tolvaren.so";
    // readlink cuts a long path without an error, so a full buffer may hold only part of it and is
    // doubled.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string executable(buffer.data(), static_cast<std::size_t>(length));
      return executable.substr(0, executable.rfind('/') + 1) + "tolvaren.so";
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace Levelview
