// Writes bytes to a level file and imports it through the loaded plug-in.
#ifndef TOLVAREN_TESTS_IMPORT_FILE_H
#define TOLVAREN_TESTS_IMPORT_FILE_H

#include <string>
#include <string_view>

#include "tests/support/loaded_plugin.h"
#include "tests/support/recording_sink.h"

// The library every host-level test loads once.
const LoadedPlugin& TheLibrary();

// Imports `bytes` as the content of a file into `sink` and returns its log.
std::string ImportBytes(std::string_view bytes, RecordingSink& sink);
std::string ImportBytes(std::string_view bytes);

// Imports the file at `path` (UTF-16) into a fresh recording sink.
std::string ImportPath(const std::u16string& path);

// The expected log for calls given as lines, one call each.
std::string Log(std::initializer_list<std::string_view> calls);

#endif
