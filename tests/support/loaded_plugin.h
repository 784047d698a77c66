// Loads the built plug-in the way a host does: dlopen (LoadLibraryW on
// Windows), then the exported factory and string functions, and nothing of
// the plug-in's internals. On Windows the strings come from OleAut32, and
// the host frees them with OleAut32's own functions.
#ifndef TOLVAREN_TESTS_LOADED_PLUGIN_H
#define TOLVAREN_TESTS_LOADED_PLUGIN_H

#include <string>

#include "plugin/tolvaren.h"

class LoadedPlugin {
 public:
  // Loads TOLVAREN_PLUGIN_PATH (on Windows: that file in the test
  // program's folder); aborts the test program if that fails.
  LoadedPlugin();
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  Plugin::IVelkBasedMIP* Create() const { return create_(); }
  void FreeString(BSTR text) const { free_(text); }
  std::uint32_t StringLength(BSTR text) const { return length_(text); }
  // The text of a string from the plug-in, which is then freed.
  std::u16string TakeString(BSTR text) const;

 private:
  void* handle_;
  Plugin::IVelkBasedMIP* (*create_)();
  void (*free_)(BSTR);
  std::uint32_t (*length_)(BSTR);
};

// One plug-in object for a test, released at the end of the scope.
class PluginObject {
 public:
  explicit PluginObject(const LoadedPlugin& library) : object_(library.Create()) {}
  ~PluginObject() { object_->Release(); }
  PluginObject(const PluginObject&) = delete;
  PluginObject& operator=(const PluginObject&) = delete;
  Plugin::IVelkBasedMIP* operator->() const { return object_; }
  Plugin::IVelkBasedMIP* get() const { return object_; }

 private:
  Plugin::IVelkBasedMIP* object_;
};

// A path as the plug-in takes it: OLECHAR is wchar_t on Windows and
// char16_t elsewhere, UTF-16 on both.
using PluginPath = std::basic_string<OLECHAR>;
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
