// Fuzz target for CanImport: the fuzzer's bytes up to the first NUL are the
// text, in a buffer exactly that long, so that reading past its NUL is
// reported. The answer must be true exactly when the text has at least nine
// characters and "SDR20" at offsets 4 to 8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/support/loaded_plugin.h"

namespace {

// Loaded once and kept for the whole run, as a host keeps a plug-in.
const LoadedPlugin& Library() {
  static const LoadedPlugin library;
  return library;
}

}  // namespace

// Loads the module before the fuzzer counts the code it watches.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  const std::size_t length = strnlen(bytes, size);
  const std::unique_ptr<char[]> text(new char[length + 1]);
  std::memcpy(text.get(), bytes, length);
  text[length] = '\0';
  const bool expected = length >= 9 && std::memcmp(text.get() + 4, "SDR20", 5) == 0;

  PluginObject plugin(Library());
  // The second argument is ignored: one past the end of the fuzzer's buffer,
  // which AddressSanitizer reports if it is read.
  void* ignored = const_cast<std::uint8_t*>(data) + size;
  if (plugin->CanImport(text.get(), ignored) != expected) {
    std::fprintf(stderr, "CanImport answered %s\n", expected ? "false" : "true");
    std::abort();
  }
  return 0;
}
