// The plug-in library loaded as a host loads it: dlopen, then the exported
// factory and the string functions, and nothing of its internals.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_PLUGIN_LIBRARY_H
#define TOLVAREN_TOOLS_LEVELVIEW_PLUGIN_LIBRARY_H

#include <memory>
#include <string>

#include "plugin/tolvaren.h"

namespace Levelview {

class PluginLibrary {
 public:
  // Loads the library at `path`; a path without a slash names a file in the
  // current directory, not one on the library search path. On failure
  // returns null and describes why in `error`, with the loader's message.
  static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // A new plug-in object with one reference; null if the factory gave none.
  // Exceptions of the factory pass through.
  Plugin::IVelkBasedMIP* Create() const { return create_(); }
  // The text of a string the plug-in returned, in UTF-8; the string is freed.
  std::string TakeText(BSTR text) const;

 private:
  PluginLibrary(void* handle, Plugin::IVelkBasedMIP* (*create)(), void (*freeString)(BSTR))
      : handle_(handle), create_(create), freeString_(freeString) {}

  void* handle_;
  Plugin::IVelkBasedMIP* (*create_)();
  void (*freeString_)(BSTR);
};

// tolvaren.so in the folder of the running executable.
std::string DefaultPluginPath();

// Holds one reference to a plug-in object and drops it at the end of the
// scope.
class PluginObject {
 public:
  explicit PluginObject(Plugin::IVelkBasedMIP* object) : object_(object) {}
  ~PluginObject() {
    if (object_ != nullptr) object_->Release();
  }
  PluginObject(const PluginObject&) = delete;
  PluginObject& operator=(const PluginObject&) = delete;

  Plugin::IVelkBasedMIP* operator->() const { return object_; }
  Plugin::IVelkBasedMIP& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Plugin::IVelkBasedMIP* object_;
};

}  // namespace Levelview

#endif
