// The plug-in as a host sees it: exports, constants, reference counting and
// the header check, all through the loaded library's table.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/import_file.h"
#include "tests/support/temp_file.h"

namespace {

// Tests that need a plug-in object create their own from the one shared library and call it
// through its interface. Strings fetched as raw BSTRs go back through the same library's
// FreeString, while TakeString turns one into a comparable text. The reference count tests hold
// raw pointers, because the results of their own Release calls are what they check. The import
// test compares the RecordingSink's log with the calls expected.
const LoadedPlugin& Library() { return TheLibrary(); }

// On Windows the DLL's export table is checked by windows_dll_test.cpp.
#if !defined(_WIN32)
TEST(PluginExports, OnlyTheFactoryAndTheStringFunctions) {
  // -D reads the dynamic symbol table, the one a host links against; --defined-only drops the
  // symbols the plug-in merely imports.
  const std::string command = std::string("nm -D --defined-only ") + TOLVAREN_PLUGIN_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char type = 0;
    char name[400] = {};
    // A line holds address, type and name. The address is skipped and not counted, so a full line
    // yields 2; 399 leaves room for the NUL.
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) names.insert(name);
  }
  // A failed nm would otherwise look like a library with no exports.
  ASSERT_EQ(pclose(pipe), 0);
  const std::set<std::string> expected = {"CreatePluginVelk", "SysAllocString", "SysFreeString", "SysStringLen"};
  EXPECT_EQ(names, expected);
}
#endif

TEST(PluginConstants, NamesAndFilter) {
  PluginObject plugin(Library());
  EXPECT_EQ(Library().TakeString(plugin->GetName()), u"Tolvaren");
  EXPECT_EQ(Library().TakeString(plugin->GetFormatName()), u"Tolvaren");
  EXPECT_EQ(Library().TakeString(plugin->GetFileFilter()), u"*.txt;*.sdr");
}

TEST(PluginConstants, EachTextIsANewString) {
  PluginObject plugin(Library());
  BSTR name = plugin->GetName();
  BSTR formatName = plugin->GetFormatName();
  BSTR again = plugin->GetName();
  EXPECT_NE(name, formatName);
  // Pointers are compared, not texts: both calls return the same name, and all three strings are
  // still alive, so no address can have been reused.
  EXPECT_NE(name, again);
  // The byte count before the first code unit, and the NUL after the last.
  std::uint32_t byteCount = 0;
  std::memcpy(&byteCount, reinterpret_cast<const char*>(name) - 4, 4);
  // Eight UTF-16 code units of two bytes each; the terminator, at index 8, is not counted.
  EXPECT_EQ(byteCount, 16u);
  EXPECT_EQ(name[8], u'\0');
  Library().FreeString(name);
  Library().FreeString(formatName);
  Library().FreeString(again);
}

TEST(PluginConstants, GuidBytes) {
  PluginObject plugin(Library());
  const GUID id = PluginId(*plugin.get());
  // Bytes in memory order: the first three GUID fields are little-endian, so a6 d2 f6 fb is the
  // 32-bit value 0xfbf6d2a6.
  const std::array<unsigned char, 16> expected = {0xa6, 0xd2, 0xf6, 0xfb, 0x44, 0xe6, 0xe5, 0x4a,
                                                  0xb3, 0xd2, 0x52, 0x79, 0x24, 0xe7, 0x1d, 0x95};
  std::array<unsigned char, 16> bytes{};
  std::memcpy(bytes.data(), &id, sizeof id);
  EXPECT_EQ(bytes, expected);
}

TEST(PluginConstants, DefaultAnswers) {
  PluginObject plugin(Library());
  int dummy = 0;
  EXPECT_EQ(plugin->QueryValueA(), 1);
  EXPECT_EQ(plugin->QueryValueB(), 0);
  EXPECT_EQ(plugin->QueryValueC(), 0);
  EXPECT_EQ(plugin->QueryValueD(&dummy), -1);
  EXPECT_FALSE(plugin->QueryFlagA(&dummy));
  plugin->AcceptA(&dummy);
  plugin->AcceptB(nullptr);
  // An empty text is still an allocated, terminated string that has to be freed, not a null
  // pointer.
  for (BSTR text : {plugin->GetTextA(&dummy), plugin->GetTextB(nullptr), plugin->GetTextC(&dummy, nullptr)}) {
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Library().StringLength(text), 0u);
    EXPECT_EQ(text[0], u'\0');
    Library().FreeString(text);
  }
}

TEST(AutomationStrings, NullIsHarmless) {
  Library().FreeString(nullptr);
  EXPECT_EQ(Library().StringLength(nullptr), 0u);
}

TEST(ReferenceCount, FreshObjectDiesOnFirstRelease) {
  Plugin::IVelkBasedMIP* plugin = Library().Create();
  EXPECT_TRUE(plugin->Release());
}

TEST(ReferenceCount, GetInterfaceAddsAReferenceForKnownIds) {
  Plugin::IVelkBasedMIP* plugin = Library().Create();
  for (std::int32_t id : {0, 1, 2}) {
    EXPECT_EQ(plugin->GetInterface(id), plugin) << "id " << id;
  }
  // A refused id must not add a reference, or the count of releases below would no longer come
  // out.
  for (std::int32_t id : {3, -1, 100, INT32_MIN}) {
    EXPECT_EQ(plugin->GetInterface(id), nullptr) << "id " << id;
  }
  plugin->AddRef();
  // One from the factory, three from GetInterface, one from AddRef.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(plugin->Release()) << "release " << i;
  EXPECT_TRUE(plugin->Release());
}

struct CanImportCase {
  const char* text;
  bool expected;
};

TEST(CanImport, TagAtOffsetFour) {
  // The tag must fill offsets 4 to 8, in capitals; the bytes around it do not matter. In
  // "SDR20SDR20" offset 4 starts "0SDR2", so it is refused.
  const CanImportCase cases[] = {
      {"00NMSDR20", true},
      {"00NMSDR20 V03   level file", true},
      {"\xff\x01\x02\x03SDR20\xff", true},
      {"00NMSDR2", false},
      {"00NMSDR99 V04", false},
      {"00NMsdr20 V03", false},
      {"SDR20SDR20", false},
      {"00N", false},
      {"", false},
      {nullptr, false},
  };
  PluginObject plugin(Library());
  for (const CanImportCase& c : cases) {
    EXPECT_EQ(plugin->CanImport(c.text, nullptr), c.expected) << (c.text ? c.text : "(null)");
  }
}

TEST(CanImport, NulInsideTheTagEndsTheText) {
  PluginObject plugin(Library());
  // Without the NUL the tag would be complete, so reading past it would wrongly accept the text.
  const char text[] = "00NMSD\0R20";
  EXPECT_FALSE(plugin->CanImport(text, nullptr));
}

TEST(Import, NullArgumentsMakeNoCall) {
  const TempFolder folder;
  const std::u16string path = ToUtf16(folder.Write("run.sdr", "00NMSDR20 V03\n10NMJOB\n"));
  PluginObject plugin(Library());
  RecordingSink sink;
  plugin->Import(nullptr, &sink);
  plugin->Import(nullptr, nullptr);
  plugin->Import(ToPluginPath(path).c_str(), nullptr);
  // A file that cannot be opened is silent too: the sink does not even get BeginImport.
  plugin->Import(ToPluginPath(u"/nonexistent").c_str(), &sink);
  EXPECT_EQ(sink.log, "");
  // The object is unharmed: with a sink, the same file is read as a fresh
  // object reads it.
  plugin->Import(ToPluginPath(path).c_str(), &sink);
  // 22 is the file's size in bytes. Progress adds up line lengths without their newlines: 13, then
  // 13 + 7 = 20, so it ends short of 22.
  EXPECT_EQ(sink.log, Log({"BeginImport 22", "ContinueImport", "SetProgress 13", "ContinueImport", "SetProgress 20",
                           "EndImport"}));
}

}  // namespace
