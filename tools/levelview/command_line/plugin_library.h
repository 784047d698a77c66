// The plug-in library loaded as a host loads it, through the host helper
// header: the exported factory and the string functions, and nothing of its
// internals.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_PLUGIN_LIBRARY_H
#define TOLVAREN_TOOLS_LEVELVIEW_PLUGIN_LIBRARY_H

#include <memory>
#include <string>
#include <utility>

#include "plugin/tolvaren.h"
#include "plugin/tolvaren_host.h"

namespace Levelview {

class PluginLibrary {
 public:
  // Loads the library at `path`; a path without a slash names a file in the
  // current directory, not one on the library search path. On failure
  // returns null and describes why in `error`, with the loader's message.
  static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);

  // A new plug-in object with one reference; null if the factory gave none.
  // Exceptions of the factory pass through.
  Plugin::IVelkBasedMIP* Create() const { return library_.factory()(); }
  // The text of a string the plug-in returned, in UTF-8; the string is freed.
  std::string TakeText(BSTR text) const { return library_.Take(text).ToUtf8(); }

 private:
  explicit PluginLibrary(TolvarenHost::PluginLibrary library) : library_(std::move(library)) {}

  TolvarenHost::PluginLibrary library_;
};

// The plug-in levelview loads when no --plugin is given: tolvaren.so beside
// the running executable (as in the build folder), else the one installed
// with it (TOLVAREN_PLUGIN_FROM_BINDIR, relative to the executable's folder).
std::string DefaultPluginPath();

// Holds the one reference that a new plug-in object comes with and drops it
// at the end of the scope.
class PluginObject {
 public:
  explicit PluginObject(Plugin::IVelkBasedMIP* created) : object_(TolvarenHost::PluginPtr::Adopt(created)) {}

  Plugin::IVelkBasedMIP* operator->() const { return object_.get(); }
  Plugin::IVelkBasedMIP& operator*() const { return *object_; }
  explicit operator bool() const { return static_cast<bool>(object_); }

 private:
  TolvarenHost::PluginPtr object_;
};

}  // namespace Levelview

#endif
