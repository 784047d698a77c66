/*
 * Runs level files through the plug-in with a new plug-in object per import and returns the sink's
 * log, which tests compare with text that Log builds in the same form.
 */
#include "tests/support/import_file.h"

#include "tests/support/temp_file.h"

const LoadedPlugin& TheLibrary() {
  // A function-local static, so the library loads on first use and just once.
  static const LoadedPlugin library;
  return library;
}

std::string ImportBytes(std::string_view bytes, RecordingSink& sink) {
  TempFolder folder;
  const PluginPath path = ToPluginPath(ToUtf16(folder.Write("level.sdr", bytes)));
  PluginObject plugin(TheLibrary());
  plugin->Import(path.c_str(), &sink);
  return sink.log;
}

std::string ImportBytes(std::string_view bytes) {
  RecordingSink sink;
  return ImportBytes(bytes, sink);
}

std::string ImportPath(const std::u16string& path) {
  RecordingSink sink;
  PluginObject plugin(TheLibrary());
  plugin->Import(ToPluginPath(path).c_str(), &sink);
  return sink.log;
}

std::string Log(std::initializer_list<std::string_view> calls) {
  std::string log;
  for (std::string_view call : calls) {
    log += call;
    log += '\n';
  }
  return log;
}
