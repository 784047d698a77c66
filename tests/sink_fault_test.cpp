// A host's sink may throw from any call. The exception must reach the host
// unchanged, no call may follow it (EndImport included), and the import must
// leave nothing behind: no open descriptor here, and no leaked memory, which
// the LeakSanitizer build of this test reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/import_file.h"
#include "tests/support/temp_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <malloc.h>
#endif

namespace {

// Files, and everything else the process holds open.
std::size_t OpenDescriptors() {
#if defined(_WIN32)
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
#else
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
#endif
}

// Bytes the program's heap has handed out and not taken back.
std::size_t HeapBytesInUse() {
#if defined(_WIN32)
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  std::size_t total = 0;
  for (DWORD h = 0; h < count && h < 64; ++h) {
    HeapLock(heaps[h]);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return total;
#else
  return mallinfo2().uordblks;
#endif
}

// MinGW's x86 compiler unwinds with DWARF tables, and each module links its
// own copy of libgcc: a C++ exception thrown here cannot pass through the
// DLL's frames, and the program would end. Hosts must not throw from their
// sinks there (the public header says so).
#if defined(_WIN32) && defined(__i386__)
#define SKIP_WHERE_EXCEPTIONS_CANNOT_CROSS_THE_DLL() \
  GTEST_SKIP() << "a C++ exception cannot cross a MinGW x86 DLL (DWARF unwinding, a libgcc per module)"
#else
#define SKIP_WHERE_EXCEPTIONS_CANNOT_CROSS_THE_DLL()
#endif

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A job, a paired note, a run start with a value, a block and back and fore
// sights: between them every call the plug-in makes.
constexpr char kEveryCall[] =
    "00NMSDR20 V03\r\n"
    "10NMWEST LOOP\r\n"
    "13NMLVProcess:BF\r\n"
    "61NMBM01                 100.00000\r\n"
    "62NM    3\r\n"
    "63NMBM01   1.52340    25.120BS\r\n"
    "63NMTP01   1.48210    25.080FS\r\n"
    "63NMTP02   1.11111    10.000IS\r\n";

TEST(SinkFaults, ExceptionFromEachCallReachesTheHost) {
  SKIP_WHERE_EXCEPTIONS_CANNOT_CROSS_THE_DLL();
  TempFolder folder;
  const PluginPath path = ToPluginPath(ToUtf16(folder.Write("level.sdr", kEveryCall)));
  PluginObject plugin(TheLibrary());

  RecordingSink complete;
  plugin->Import(path.c_str(), &complete);
  const std::vector<std::string> calls = Lines(complete.log);
  ASSERT_EQ(calls.back(), "EndImport");

  std::set<std::string> kindsThrownFrom;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    RecordingSink sink;
    sink.throwAtCall = static_cast<std::int64_t>(n);
    const std::size_t descriptorsBefore = OpenDescriptors();
    bool caught = false;
    try {
      plugin->Import(path.c_str(), &sink);
    } catch (const SinkFault& fault) {
      caught = fault.call == static_cast<std::int64_t>(n);
    }
    EXPECT_TRUE(caught) << "call " << n << " (" << calls[n] << ")";
    // The calls up to the one that threw, and none after it.
    const std::vector<std::string> seen = Lines(sink.log);
    EXPECT_EQ(seen, std::vector<std::string>(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(n) + 1))
        << "call " << n << " (" << calls[n] << ")";
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "call " << n << " (" << calls[n] << ")";
    kindsThrownFrom.insert(calls[n].substr(0, calls[n].find(' ')));
  }

  const std::set<std::string> everyKind = {
      "BeginImport",         "ContinueImport",    "SetProgress",    "SetRunName",    "SetPairedProcedureB",
      "SetPairedProcedureA", "BeginPoint",        "SetPointName",   "SetPointValue", "CommitPoint",
      "SetBlockNumber",      "SetSightValueA",    "SetSightValueB", "SetSightKind",  "QuerySightKind",
      "MarkBackSightLine",   "MarkForeSightLine", "EndImport"};
  EXPECT_EQ(kindsThrownFrom, everyKind);
}

// An interrupted import frees everything it allocated on the way out: a
// thousand in a row leave the heap as it was.
TEST(SinkFaults, InterruptedImportsLeaveNoMemoryBehind) {
  SKIP_WHERE_EXCEPTIONS_CANNOT_CROSS_THE_DLL();
  TempFolder folder;
  const PluginPath path = ToPluginPath(ToUtf16(folder.Write("level.sdr", kEveryCall)));
  PluginObject plugin(TheLibrary());
  const auto interruptedImport = [&] {
    RecordingSink sink;
    sink.throwAtCall = 4;  // the second SetProgress
    try {
      plugin->Import(path.c_str(), &sink);
    } catch (const SinkFault&) {
    }
  };
  interruptedImport();  // the first sets up what the runtime keeps for good
  const std::size_t before = HeapBytesInUse();
  for (int i = 0; i < 1000; ++i) interruptedImport();
  EXPECT_EQ(HeapBytesInUse(), before);
}

}  // namespace
