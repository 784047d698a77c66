// The DLL as a Windows host meets it: the tables called the way Microsoft's
// compilers call them (x64 and x86), the export and import tables, files that
// other handles hold open, devices and pipes, and a host that runs in a
// comma-decimal locale.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "tests/support/import_file.h"
#include "tests/support/temp_file.h"

namespace {

const std::array<unsigned char, 16> kIdBytes = {0xa6, 0xd2, 0xf6, 0xfb, 0x44, 0xe6, 0xe5, 0x4a,
                                                0xb3, 0xd2, 0x52, 0x79, 0x24, 0xe7, 0x1d, 0x95};

// How code from Microsoft's compilers calls a member function, written as a
// plain function whose first argument is the object: on x64 `this` in RCX,
// then the arguments in order; on x86 (__thiscall) `this` in ECX, the
// arguments on the stack, which the callee removes. A struct result goes
// through a pointer passed right after `this`, and the function returns that
// pointer.
#if defined(__i386__)
#define MEMBER_CALL __thiscall
#else
#define MEMBER_CALL
#endif

// Slot `index` of the object's table.
template <class Function>
Function Slot(void* object, std::size_t index) {
  void* const* table = *static_cast<void* const* const*>(object);
  return reinterpret_cast<Function>(table[index]);
}

TEST(MicrosoftCalls, GetIdTakesThisThenTheResultPointer) {
  PluginObject plugin(TheLibrary());
  struct Guarded {
    unsigned char before[16];
    GUID id;
    unsigned char after[16];
  } out{};
  std::memset(&out, 0xCC, sizeof out);

  using GetIdSlot = GUID*(MEMBER_CALL*)(void* self, GUID* result);
  GUID* const returned = Slot<GetIdSlot>(plugin.get(), 4)(plugin.get(), &out.id);

  EXPECT_EQ(returned, &out.id);
  std::array<unsigned char, 16> bytes{};
  std::memcpy(bytes.data(), &out.id, sizeof out.id);
  EXPECT_EQ(bytes, kIdBytes);
  EXPECT_TRUE(std::all_of(std::begin(out.before), std::end(out.before), [](unsigned char b) { return b == 0xCC; }));
  EXPECT_TRUE(std::all_of(std::begin(out.after), std::end(out.after), [](unsigned char b) { return b == 0xCC; }));
  // The object itself was not written over: its table still works.
  EXPECT_EQ(TheLibrary().TakeString(plugin->GetName()), u"Tolvaren");
}

TEST(MicrosoftCalls, GetIdAsDeclaredForMinGW) {
  PluginObject plugin(TheLibrary());
  GUID id{};
  EXPECT_EQ(plugin->GetId(&id), &id);
  std::array<unsigned char, 16> bytes{};
  std::memcpy(bytes.data(), &id, sizeof id);
  EXPECT_EQ(bytes, kIdBytes);
}

// The slot numbers are the contract, whatever the header says.
TEST(MicrosoftCalls, SlotsByNumber) {
  Plugin::IVelkBasedMIP* plugin = TheLibrary().Create();
  void* self = plugin;
  int dummy = 0;
  EXPECT_EQ((Slot<void*(MEMBER_CALL*)(void*, std::int32_t)>(self, 2)(self, 1)), self);
  EXPECT_EQ(TheLibrary().TakeString(Slot<BSTR(MEMBER_CALL*)(void*)>(self, 3)(self)), u"Tolvaren");
  EXPECT_EQ(Slot<std::int32_t(MEMBER_CALL*)(void*)>(self, 5)(self), 1);
  EXPECT_EQ(TheLibrary().TakeString(Slot<BSTR(MEMBER_CALL*)(void*)>(self, 9)(self)), u"*.txt;*.sdr");
  EXPECT_EQ(TheLibrary().TakeString(Slot<BSTR(MEMBER_CALL*)(void*)>(self, 10)(self)), u"Tolvaren");
  EXPECT_TRUE((Slot<bool(MEMBER_CALL*)(void*, const char*, void*)>(self, 12)(self, "00NMSDR20", nullptr)));
  EXPECT_EQ((Slot<std::int32_t(MEMBER_CALL*)(void*, void*)>(self, 15)(self, &dummy)), -1);
  EXPECT_EQ(TheLibrary().TakeString(Slot<BSTR(MEMBER_CALL*)(void*, void*, void*)>(self, 18)(self, &dummy, nullptr)),
            u"");
  Slot<void(MEMBER_CALL*)(void*)>(self, 0)(self);
  // One from the factory, one from GetInterface, one from AddRef.
  EXPECT_FALSE(Slot<bool(MEMBER_CALL*)(void*)>(self, 1)(self));
  EXPECT_FALSE(Slot<bool(MEMBER_CALL*)(void*)>(self, 1)(self));
  EXPECT_TRUE(Slot<bool(MEMBER_CALL*)(void*)>(self, 1)(self));
}

// Slot 19 as a host's `delete` calls it when its header declares a virtual
// destructor there: flag 1 destroys and frees the object, whatever its
// count, and returns its address. The heap's bytes in use show the free.
std::size_t HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD count = ::GetProcessHeaps(64, heaps);
  std::size_t total = 0;
  for (DWORD h = 0; h < count && h < 64; ++h) {
    ::HeapLock(heaps[h]);
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heaps[h], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    ::HeapUnlock(heaps[h]);
  }
  return total;
}

TEST(MicrosoftCalls, SlotNineteenDeletesWithFlagOne) {
  using DeleteSlot = void*(MEMBER_CALL*)(void* self, std::uint32_t flags);
  for (const std::uint32_t flags : {1u, 3u, 0xFFFFFFFFu}) {
    void* plugin = TheLibrary().Create();
    Slot<void(MEMBER_CALL*)(void*)>(plugin, 0)(plugin);  // a second reference, which the deletion ignores
    EXPECT_EQ(Slot<DeleteSlot>(plugin, 19)(plugin, flags), plugin) << "flags " << flags;
  }
  const std::size_t before = HeapBytesInUse();
  for (int i = 0; i < 10000; ++i) {
    void* plugin = TheLibrary().Create();
    Slot<DeleteSlot>(plugin, 19)(plugin, 1);
  }
  EXPECT_EQ(HeapBytesInUse(), before);
}

// The DLL's own image, found from the plug-in object's table, which lies in it.
class DllImage {
 public:
  DllImage() {
    PluginObject plugin(TheLibrary());
    HMODULE module = nullptr;
    const auto flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    ::GetModuleHandleExW(flags, *reinterpret_cast<LPCWSTR*>(plugin.get()), &module);
    base_ = reinterpret_cast<const unsigned char*>(module);
  }

  bool found() const { return base_ != nullptr; }

  std::set<std::string> ExportedNames(DWORD& functionCount) const {
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    functionCount = 0;
    if (directory.Size == 0) return names;
    const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
    const auto* nameOffsets = At<DWORD>(exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(At<char>(nameOffsets[i]));
    functionCount = exports->NumberOfFunctions;
    return names;
  }

  // Names of the DLLs it imports from, in lower case.
  std::set<std::string> ImportedDlls() const {
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (directory.Size == 0) return names;
    for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress); entry->Name != 0; ++entry) {
      std::string name = At<char>(entry->Name);
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      names.insert(name);
    }
    return names;
  }

 private:
  template <class T>
  const T* At(DWORD offset) const {
    return reinterpret_cast<const T*>(base_ + offset);
  }

  const IMAGE_DATA_DIRECTORY& Directory(int index) const {
    const auto* dos = At<IMAGE_DOS_HEADER>(0);
    // IMAGE_NT_HEADERS is the 32-bit or the 64-bit layout, as the DLL's.
    const auto* nt = At<IMAGE_NT_HEADERS>(static_cast<DWORD>(dos->e_lfanew));
    return nt->OptionalHeader.DataDirectory[index];
  }

  const unsigned char* base_ = nullptr;
};

TEST(DllTables, ExportsOnlyTheUndecoratedFactory) {
  const DllImage image;
  ASSERT_TRUE(image.found());
  DWORD functionCount = 0;
  const std::set<std::string> expected = {"CreatePluginVelk"};
  EXPECT_EQ(image.ExportedNames(functionCount), expected);
  EXPECT_EQ(functionCount, 1u) << "an export by ordinal only";
}

TEST(DllTables, ImportsOnlyFromSystemDlls) {
  const DllImage image;
  ASSERT_TRUE(image.found());
  const std::set<std::string> imported = image.ImportedDlls();
  EXPECT_EQ(imported.count("oleaut32.dll"), 1u) << "automation strings come from OleAut32";
  for (const std::string& name : imported) {
    const bool system = name == "kernel32.dll" || name == "msvcrt.dll" || name == "oleaut32.dll" ||
                        name == "ucrtbase.dll" || name.rfind("api-ms-win-", 0) == 0;
    EXPECT_TRUE(system) << name << " is not part of Windows";
  }
}

// A level file with a non-ASCII name (umlauts, CJK, and a character outside
// the BMP), and the log its import gives.
const char kLevelFileName[] = "H\xC3\xB6he \xE6\xB0\xB4\xE6\xBA\x96 \xF0\x9F\x93\x90.sdr";
const char kLevelText[] = "63NMAB01\n";

std::string LevelTextLog() {
  return Log({"BeginImport 9", "ContinueImport", "SetProgress 8", "BeginPoint", "SetPointName 'AB01'",
              "SetBlockNumber 0", "SetSightValueA 0", "SetSightValueB 0", "CommitPoint", "EndImport"});
}

HANDLE OpenFile(const PluginPath& path, DWORD access, DWORD sharing) {
  return ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opens the file with no sharing, as a check whether anyone else has it open.
bool NobodyElseHasItOpen(const PluginPath& path) {
  const HANDLE handle = OpenFile(path, GENERIC_READ, 0);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

TEST(FileSharing, ImportWhileAnotherHandleHoldsTheFile) {
  struct SharingCase {
    const char* writer;
    DWORD writerSharing;
    bool imported;
  };
  const SharingCase cases[] = {
      {"shares reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"shares reading", FILE_SHARE_READ, true},
      {"shares writing only", FILE_SHARE_WRITE, false},
      {"shares nothing", 0, false},
  };
  for (const SharingCase& c : cases) {
    TempFolder folder;
    const PluginPath path = ToPluginPath(ToUtf16(folder.Write(kLevelFileName, "")));
    const HANDLE writer = OpenFile(path, GENERIC_WRITE, c.writerSharing);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << c.writer;
    // The text arrives through the writer's handle, which stays open.
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writer, kLevelText, sizeof kLevelText - 1, &written, nullptr)) << c.writer;

    RecordingSink sink;
    PluginObject plugin(TheLibrary());
    plugin->Import(path.c_str(), &sink);
    EXPECT_EQ(sink.log, c.imported ? LevelTextLog() : "") << "a writer that " << c.writer;
    ::CloseHandle(writer);
  }
}

// Checks at the start and the end of the import who else may open the file.
class SharingProbe : public RecordingSink {
 public:
  explicit SharingProbe(PluginPath path) : path_(std::move(path)) {}

  void BeginImport(std::int32_t totalLength) override {
    RecordingSink::BeginImport(totalLength);
    Probe();
  }
  void EndImport() override {
    RecordingSink::EndImport();
    Probe();
  }

 private:
  void Probe() {
    const HANDLE writer = OpenFile(path_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    log += writer != INVALID_HANDLE_VALUE ? "another writer may open it\n" : "another writer is refused\n";
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
    log += NobodyElseHasItOpen(path_) ? "it is closed\n" : "it is open\n";
  }

  PluginPath path_;
};

// The file is read whole and closed before the first sink call, so a sink
// that never returns (an exception that skips the plug-in's clean-ups) leaves
// no handle behind.
TEST(FileSharing, ClosedBeforeTheFirstSinkCall) {
  TempFolder folder;
  const PluginPath path = ToPluginPath(ToUtf16(folder.Write(kLevelFileName, "A\n")));
  SharingProbe sink(path);
  PluginObject plugin(TheLibrary());
  plugin->Import(path.c_str(), &sink);
  EXPECT_EQ(sink.log, Log({"BeginImport 2", "another writer may open it", "it is closed", "ContinueImport",
                           "SetProgress 1", "EndImport", "another writer may open it", "it is closed"}));
}

// Names that open something other than a disk file: no sink call, at once.
TEST(NotDiskFiles, DevicesAndPipesAreNotRead) {
  const wchar_t* const devices[] = {L"NUL", L"CON", L"\\\\.\\NUL", L"CONIN$",
                                    L"\\\\.\\pipe\\tolvaren-test-no-such-pipe"};
  for (const wchar_t* device : devices) {
    RecordingSink sink;
    PluginObject plugin(TheLibrary());
    plugin->Import(device, &sink);
    EXPECT_EQ(sink.log, "") << std::string(device, device + std::wcslen(device));
  }

  // A pipe with a server waiting for its client, and one whose only
  // instance is taken: opening neither may wait, and neither is read.
  const wchar_t kPipe[] = L"\\\\.\\pipe\\tolvaren-test-pipe";
  const HANDLE server =
      ::CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  for (const char* state : {"waiting for a client", "its only instance taken"}) {
    RecordingSink sink;
    PluginObject plugin(TheLibrary());
    plugin->Import(kPipe, &sink);
    EXPECT_EQ(sink.log, "") << "a pipe " << state;
  }
  ::CloseHandle(server);
}

TEST(FileSharing, NonAsciiFolderAndName) {
  TempFolder folder;
  const std::string subfolder = folder.path() + "/M\xC3\xBChle \xE6\xB0\xB4\xE6\xBA\x96 \xF0\x9F\x93\x90";
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(subfolder)));
  const std::string file = subfolder + "/" + kLevelFileName;
  std::ofstream(std::filesystem::u8path(file), std::ios::binary) << kLevelText;
  // Backslashes, as Windows hosts write paths.
  std::string windowsPath = file;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  EXPECT_EQ(ImportPath(ToUtf16(windowsPath)), LevelTextLog());
}

// The test program and the DLL share msvcrt.dll, so a locale that the host
// sets there is in force inside the DLL too.
TEST(HostLocale, CommaDecimalLocaleChangesNoValue) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  const std::string log = ImportBytes("63NMAB01 1.5      -2,25     \n");
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(log, Log({"BeginImport 29", "ContinueImport", "SetProgress 28", "BeginPoint", "SetPointName 'AB01'",
                      "SetBlockNumber 0", "SetSightValueA 1.5", "SetSightValueB -2.25", "CommitPoint", "EndImport"}));
}

}  // namespace
