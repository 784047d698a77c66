// The built plug-in, loaded once per test program through the host helper
// header, as a host loads it: the exported factory and string functions and
// nothing of the plug-in's internals. On Windows the strings come from
// OleAut32, and the helper frees them with OleAut32's own functions.
#ifndef TOLVAREN_TESTS_LOADED_PLUGIN_H
#define TOLVAREN_TESTS_LOADED_PLUGIN_H

#include <string>

#include "plugin/tolvaren.h"
#include "plugin/tolvaren_host.h"

class LoadedPlugin {
 public:
  // Loads TOLVAREN_PLUGIN_PATH (on Windows: that file in the test
  // program's folder); aborts the test program if that fails.
  LoadedPlugin();

  // The helper header's view of the library.
  const TolvarenHost::PluginLibrary& library() const { return library_; }
  // A new object with the factory's one reference, which the caller drops.
  Plugin::IVelkBasedMIP* Create() const { return library_.factory()(); }
  void FreeString(BSTR text) const { library_.freeString()(text); }
  std::uint32_t StringLength(BSTR text) const { return library_.stringLength()(text); }
  // The text of a string from the plug-in, which is then freed.
  std::u16string TakeString(BSTR text) const {
    const TolvarenHost::PluginText owned = library_.Take(text);
    return std::u16string(owned.view().begin(), owned.view().end());
  }

 private:
  TolvarenHost::PluginLibrary library_;
};

// One plug-in object for a test, released at the end of the scope.
class PluginObject {
 public:
  explicit PluginObject(const LoadedPlugin& library) : object_(TolvarenHost::PluginPtr::Adopt(library.Create())) {}
  Plugin::IVelkBasedMIP* operator->() const { return object_.get(); }
  Plugin::IVelkBasedMIP* get() const { return object_.get(); }

 private:
  TolvarenHost::PluginPtr object_;
};

// A path as the plug-in takes it: OLECHAR is wchar_t on Windows and
// char16_t elsewhere, UTF-16 on both.
using TolvarenHost::PluginPath;
inline PluginPath ToPluginPath(const std::u16string& path) { return PluginPath(path.begin(), path.end()); }

// The identifier from slot 4, called as the header declares it.
inline GUID PluginId(Plugin::IVelkBasedMIP& plugin) {
#if defined(_WIN32)
  GUID id{};
  plugin.GetId(&id);
  return id;
#else
  return plugin.GetId();
#endif
}

#endif
