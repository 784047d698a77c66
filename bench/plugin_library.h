// The built plug-in, loaded the way a host loads it.
#ifndef TOLVAREN_BENCH_PLUGIN_LIBRARY_H
#define TOLVAREN_BENCH_PLUGIN_LIBRARY_H

#include <string>

#include "plugin/tolvaren.h"

class PluginLibrary {
 public:
  // Loads the plug-in at `path` and looks up its factory; exits the program
  // with a message when either fails.
  explicit PluginLibrary(const char* path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // A new plug-in object with one reference.
  Plugin::IVelkBasedMIP* Create() const { return create_(); }

 private:
  void* handle_;
  Plugin::IVelkBasedMIP* (*create_)();
};

// A file path as the plug-in takes it. Bench paths are ASCII.
std::u16string AsciiToUtf16(const std::string& path);

#endif
