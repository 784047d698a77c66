// A host that exports a SysAllocString of its own (linked with -rdynamic, as
// programs with plug-in systems often are) must still get the plug-in's own
// strings: the host frees them with the plug-in's SysFreeString, which would
// otherwise be handed blocks of the host's allocator.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "tests/support/loaded_plugin.h"

namespace {

// The host's own allocator keeps a 16-byte header in a static arena, so a
// block of it passed to the plug-in's free would crash or be reported.
alignas(16) unsigned char hostArena[4096];
std::size_t hostArenaUsed = 0;
int hostAllocations = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) BSTR SysAllocString(const OLECHAR* text) {
  ++hostAllocations;
  std::size_t units = 0;
  while (text[units] != 0) ++units;
  const std::size_t bytes = 16 + (units + 1) * sizeof(OLECHAR);
  if (hostArenaUsed + bytes > sizeof hostArena) return nullptr;
  auto* result = reinterpret_cast<BSTR>(hostArena + hostArenaUsed + 16);
  std::memcpy(result, text, (units + 1) * sizeof(OLECHAR));
  hostArenaUsed += (bytes + 15) & ~std::size_t{15};
  return result;
}

namespace {

TEST(StringInterposition, ThePluginAllocatesItsOwnStrings) {
  const LoadedPlugin library;
  PluginObject plugin(library);
  EXPECT_EQ(library.TakeString(plugin->GetName()), u"Tolvaren");
  EXPECT_EQ(library.TakeString(plugin->GetFormatName()), u"Tolvaren");
  EXPECT_EQ(library.TakeString(plugin->GetFileFilter()), u"*.txt;*.sdr");
  EXPECT_EQ(library.TakeString(plugin->GetTextA(nullptr)), u"");
  EXPECT_EQ(library.TakeString(plugin->GetTextB(nullptr)), u"");
  EXPECT_EQ(library.TakeString(plugin->GetTextC(nullptr, nullptr)), u"");
  EXPECT_EQ(hostAllocations, 0);
}

}  // namespace
