// Loads the built plug-in the way a host does: dlopen, then the exported
// factory and string functions, and nothing of the plug-in's internals.
#ifndef TOLVAREN_TESTS_LOADED_PLUGIN_H
#define TOLVAREN_TESTS_LOADED_PLUGIN_H

#include <string>

#include "plugin/tolvaren.h"

class LoadedPlugin {
 public:
  // Loads TOLVAREN_PLUGIN_PATH; aborts the test program if that fails.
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

#endif
