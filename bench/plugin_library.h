// The built plug-in, loaded through the host helper header as a host loads
// it; a failure ends the benchmark program with the loader's message.
#ifndef TOLVAREN_BENCH_PLUGIN_LIBRARY_H
#define TOLVAREN_BENCH_PLUGIN_LIBRARY_H

#include <string>

#include "plugin/tolvaren.h"
#include "plugin/tolvaren_host.h"

class PluginLibrary {
 public:
  // Loads the plug-in at `path` and looks up its exports; exits the program
  // with a message when that fails.
  explicit PluginLibrary(const char* path);

  // A new plug-in object with one reference.
  Plugin::IVelkBasedMIP* Create() const { return library_.factory()(); }

 private:
  TolvarenHost::PluginLibrary library_;
};

// A file path (UTF-8) as the plug-in takes it; exits the program when the
// path is not UTF-8.
std::u16string AsciiToUtf16(const std::string& path);

#endif
