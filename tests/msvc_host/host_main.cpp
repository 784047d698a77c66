// A host built with Microsoft's C++ ABI, as such a host's developer writes
// it, loading tolvaren.dll from its own folder: every slot of the plug-in
// object, a sink in this host's ABI that the plug-in calls back with
// integers, doubles, booleans and texts, the call log of a whole survey, a
// structured exception raised by the sink in the middle of an import, files
// that are not disk files, and deletion through slot 19. On x86 the stack
// pointer must be the same before and after every call into the plug-in.
//
// Prints one line per failed check and a summary; exits with 0 when all
// checks passed. Beside the program: tolvaren.dll, survey.sdr and
// survey.expected.log (the recorded log with doubles as their bits).
#include "tests/msvc_host/host_interfaces.h"
#include "tests/msvc_host/win32.h"

namespace {

// ---- Output and checks -------------------------------------------------

void Write(const char* text) {
  DWORD length = 0;
  while (text[length] != '\0') ++length;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
}

// A text of bounded size that grows by appending.
class Text {
 public:
  static constexpr unsigned kCapacity = 1u << 14;

  Text& operator+=(const char* text) {
    for (; *text != '\0'; ++text) Add(*text);
    return *this;
  }
  Text& operator+=(char c) {
    Add(c);
    return *this;
  }
  void AddNumber(long value) {
    char digits[12];
    int count = 0;
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10u);
      magnitude /= 10u;
    } while (magnitude != 0);
    if (negative) Add('-');
    while (count > 0) Add(digits[--count]);
  }
  void AddHex(unsigned long long value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) Add("0123456789ABCDEF"[(value >> shift) & 0xF]);
  }
  void Clear() { size_ = 0, text_[0] = '\0'; }
  const char* c_str() const { return text_; }
  unsigned size() const { return size_; }

 private:
  void Add(char c) {
    if (size_ + 1 < kCapacity) text_[size_++] = c, text_[size_] = '\0';
  }
  char text_[kCapacity] = {};
  unsigned size_ = 0;
};

int g_checks = 0;
int g_failures = 0;

void Expect(bool ok, const char* what) {
  ++g_checks;
  if (ok) return;
  ++g_failures;
  Write("FAILED: ");
  Write(what);
  Write("\n");
}

bool Equal(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

bool Equal(const wchar_t* a, const wchar_t* b) {
  while (*a != L'\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// ---- The stack pointer around a call -------------------------------------

// Read in the calling function's own frame: a callee that removes too many or
// too few bytes of arguments leaves it changed.
#if defined(_M_IX86)
#define READ_STACK_POINTER(into) __asm__ volatile("movl %%esp, %0" : "=r"(into) : : "memory")
#else
#define READ_STACK_POINTER(into) __asm__ volatile("movq %%rsp, %0" : "=r"(into) : : "memory")
#endif

#define CALL(what, statement)                                   \
  do {                                                          \
    SIZE_T before_ = 0, after_ = 0;                             \
    READ_STACK_POINTER(before_);                                \
    statement;                                                  \
    READ_STACK_POINTER(after_);                                 \
    Expect(before_ == after_, what " keeps the stack pointer"); \
  } while (0)

// ---- Files beside the program ----------------------------------------------

wchar_t g_folder[1024];

// A file of this program's folder; `name` is ASCII.
const wchar_t* Beside(const char* name) {
  static wchar_t paths[4][1024];
  static int next = 0;
  wchar_t* path = paths[next++ % 4];
  int i = 0;
  for (; g_folder[i] != L'\0'; ++i) path[i] = g_folder[i];
  for (; *name != '\0'; ++name) path[i++] = static_cast<wchar_t>(*name);
  path[i] = L'\0';
  return path;
}

void FindFolder() {
  const DWORD length = GetModuleFileNameW(nullptr, g_folder, 1000);
  DWORD cut = 0;
  for (DWORD i = 0; i < length; ++i) {
    if (g_folder[i] == L'\\' || g_folder[i] == L'/') cut = i + 1;
  }
  g_folder[cut] = L'\0';
}

// The whole file, or false.
bool ReadWhole(const wchar_t* path, Text& into) {
  static char buffer[Text::kCapacity];
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  const BOOL ok = ReadFile(file, buffer, sizeof buffer - 1, &got, nullptr);
  CloseHandle(file);
  buffer[got] = '\0';
  into.Clear();
  into += buffer;
  return ok != 0;
}

bool CopyWhole(const wchar_t* from, const wchar_t* to) {
  static char buffer[Text::kCapacity];
  const HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  ReadFile(in, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(in);
  const HANDLE out = CreateFileW(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(out, buffer, got, &written, nullptr);
  CloseHandle(out);
  return written == got;
}

// ---- Memory --------------------------------------------------------------

// Bytes in busy blocks of all the process's heaps: the C runtime's malloc,
// which the plug-in's new uses, allocates from one of them. Not a matter of
// timing: the same allocations give the same figure.
SIZE_T HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  SIZE_T total = 0;
  for (DWORD h = 0; h < count && h < 64; ++h) {
    HeapLock(heaps[h]);
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[h], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return total;
}

SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

void ReportBytes(const char* what, long bytes) {
  Text line;
  line += what;
  line += ": ";
  line.AddNumber(bytes);
  line += " bytes\n";
  Write(line.c_str());
}

// ---- The sink --------------------------------------------------------------

// Microsoft's `throw` raises this structured exception.
constexpr DWORD kMicrosoftCppException = 0xE06D7363ul;

// Records each call as the recorded logs do, doubles as their 64 bits.
class LoggingSink : public ILevelDataSink {
 public:
  Text log;
  // The SetProgress call (counted from 1) that raises kMicrosoftCppException
  // after logging; 0: none.
  int raiseAtProgress = 0;

  void Reserved0() override { Unexpected("Reserved0"); }
  void BeginImport(int totalLength) override { Line("BeginImport ", totalLength); }
  void SetProgress(int position) override {
    Line("SetProgress ", position);
    if (++progressCalls_ == raiseAtProgress)
      RaiseException(kMicrosoftCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  void EndImport() override { Line("EndImport"); }
  bool ContinueImport() override {
    Line("ContinueImport");
    return true;
  }
  void SetRunName(const char* name) override { Quoted("SetRunName ", name); }
  void Reserved6() override { Unexpected("Reserved6"); }
  void Reserved7() override { Unexpected("Reserved7"); }
  void Reserved8() override { Unexpected("Reserved8"); }
  void Reserved9() override { Unexpected("Reserved9"); }
  void Reserved10() override { Unexpected("Reserved10"); }
  void Reserved11() override { Unexpected("Reserved11"); }
  void SetPairedProcedureA(bool paired) override { Flag("SetPairedProcedureA ", paired); }
  void SetPairedProcedureB(bool paired) override { Flag("SetPairedProcedureB ", paired); }
  void BeginPoint() override {
    currentKind_ = 0;
    Line("BeginPoint");
  }
  void CommitPoint() override { Line("CommitPoint"); }
  void Reserved16() override { Unexpected("Reserved16"); }
  void Reserved17() override { Unexpected("Reserved17"); }
  void SetPointName(const char* name) override { Quoted("SetPointName ", name); }
  void SetPointValue(double value) override { Bits("SetPointValue ", value); }
  void SetSightValueB(double value) override { Bits("SetSightValueB ", value); }
  void SetBlockNumber(int block) override { Line("SetBlockNumber ", block); }
  void SetSightValueA(double value) override { Bits("SetSightValueA ", value); }
  void Reserved23() override { Unexpected("Reserved23"); }
  void SetSightKind(int kind) override {
    currentKind_ = kind;
    Line("SetSightKind ", kind);
  }
  int QuerySightKind(int which) override {
    Line("QuerySightKind ", which);
    return currentKind_;  // the kind set last, as a host answers
  }
  void Reserved26() override { Unexpected("Reserved26"); }
  void Reserved27() override { Unexpected("Reserved27"); }
  void Reserved28() override { Unexpected("Reserved28"); }
  void Reserved29() override { Unexpected("Reserved29"); }
  void MarkBackSightLine(int lineNumber) override { Line("MarkBackSightLine ", lineNumber); }
  void MarkForeSightLine(int lineNumber) override { Line("MarkForeSightLine ", lineNumber); }

 private:
  void Line(const char* call) {
    log += call;
    log += '\n';
  }
  void Line(const char* call, int value) {
    log += call;
    log.AddNumber(value);
    log += '\n';
  }
  void Flag(const char* call, bool value) {
    // Anything but 0 or 1 in the byte would be a bool the ABI never makes.
    const unsigned char byte = *reinterpret_cast<const unsigned char*>(&value);
    log += call;
    log += byte == 1 ? "true" : byte == 0 ? "false" : "not a bool";
    log += '\n';
  }
  void Bits(const char* call, double value) {
    unsigned long long bits = 0;
    __builtin_memcpy(&bits, &value, sizeof bits);
    log += call;
    log += "0x";
    log.AddHex(bits, 16);
    log += '\n';
  }
  void Quoted(const char* call, const char* text) {
    log += call;
    log += '\'';
    for (; *text != '\0'; ++text) {
      const auto byte = static_cast<unsigned char>(*text);
      if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
        log += static_cast<char>(byte);
      } else {
        log += "\\x";
        log.AddHex(byte, 2);
      }
    }
    log += "'\n";
  }
  void Unexpected(const char* name) {
    log += "UNEXPECTED ";
    Line(name);
  }

  int progressCalls_ = 0;
  int currentKind_ = 0;
};

// ---- The checks ------------------------------------------------------------

IVelkBasedMIP* Create(CreatePluginFunction create) {
  IVelkBasedMIP* plugin = nullptr;
  CALL("CreatePluginVelk", plugin = create());
  return plugin;
}

// A text from the plug-in: its contents, then freed with OleAut32's
// SysFreeString.
bool TakeText(BSTR text, const wchar_t* expected) {
  if (text == nullptr) return false;
  unsigned expectedLength = 0;
  while (expected[expectedLength] != L'\0') ++expectedLength;
  const bool same = Equal(text, expected) && SysStringLen(text) == expectedLength;
  SysFreeString(text);
  return same;
}

void EverySlot(CreatePluginFunction create) {
  IVelkBasedMIP* plugin = Create(create);
  int dummy = 0;
  void* result = nullptr;
  bool flag = false;
  int number = 0;
  BSTR text = nullptr;

  CALL("AddRef", plugin->AddRef());
  CALL("Release", flag = plugin->Release());
  Expect(!flag, "Release of a second reference keeps the object");
  for (int id = 0; id <= 2; ++id) {
    CALL("GetInterface", result = plugin->GetInterface(id));
    Expect(result == static_cast<void*>(plugin), "GetInterface(0|1|2) returns the object");
    CALL("Release", flag = plugin->Release());
    Expect(!flag, "Release after GetInterface keeps the object");
  }
  CALL("GetInterface", result = plugin->GetInterface(3));
  Expect(result == nullptr, "GetInterface(3) is null");
  CALL("GetName", text = plugin->GetName());
  Expect(TakeText(text, L"Tolvaren"), "GetName is Tolvaren");

  GUID id = {};
  CALL("GetId", id = plugin->GetId());
  const unsigned char expectedId[16] = {0xa6, 0xd2, 0xf6, 0xfb, 0x44, 0xe6, 0xe5, 0x4a,
                                        0xb3, 0xd2, 0x52, 0x79, 0x24, 0xe7, 0x1d, 0x95};
  bool sameId = true;
  for (int i = 0; i < 16; ++i) sameId = sameId && reinterpret_cast<const unsigned char*>(&id)[i] == expectedId[i];
  Expect(sameId, "GetId returns the identifier by value");

  CALL("QueryValueA", number = plugin->QueryValueA());
  Expect(number == 1, "QueryValueA is 1");
  CALL("AcceptA", plugin->AcceptA(&dummy));
  CALL("AcceptB", plugin->AcceptB(&dummy));
  CALL("QueryValueB", number = plugin->QueryValueB());
  Expect(number == 0, "QueryValueB is 0");
  CALL("GetFileFilter", text = plugin->GetFileFilter());
  Expect(TakeText(text, L"*.txt;*.sdr"), "GetFileFilter is *.txt;*.sdr");
  CALL("GetFormatName", text = plugin->GetFormatName());
  Expect(TakeText(text, L"Tolvaren"), "GetFormatName is Tolvaren");

  struct CanImportCase {
    const char* text;
    bool expected;
  };
  const CanImportCase cases[] = {{"00NMSDR20", true},      {"00NMSDR2", false},   {"00NMSDR33 V04", false},
                                 {"00NMsdr20 V03", false}, {"SDR20SDR20", false}, {"00NMSDR20 V04-05-00", true}};
  for (const CanImportCase& c : cases) {
    CALL("CanImport", flag = plugin->CanImport(c.text, &dummy));
    Expect(flag == c.expected, c.text);
  }

  CALL("QueryValueC", number = plugin->QueryValueC());
  Expect(number == 0, "QueryValueC is 0");
  CALL("GetTextA", text = plugin->GetTextA(&dummy));
  Expect(TakeText(text, L""), "GetTextA is empty");
  CALL("QueryValueD", number = plugin->QueryValueD(&dummy));
  Expect(number == -1, "QueryValueD is -1");
  CALL("QueryFlagA", flag = plugin->QueryFlagA(&dummy));
  Expect(!flag, "QueryFlagA is false");
  CALL("GetTextB", text = plugin->GetTextB(&dummy));
  Expect(TakeText(text, L""), "GetTextB is empty");
  CALL("GetTextC", text = plugin->GetTextC(&dummy, &dummy));
  Expect(TakeText(text, L""), "GetTextC is empty");

  // Slot 11 with the survey: the sink's log, doubles as bits, must be the
  // recorded one.
  Text expected;
  Expect(ReadWhole(Beside("survey.expected.log"), expected), "survey.expected.log is readable");
  LoggingSink sink;
  CALL("Import", plugin->Import(Beside("survey.sdr"), &sink));
  Expect(expected.size() > 0 && Equal(sink.log.c_str(), expected.c_str()), "the survey's log is the recorded one");
  if (!Equal(sink.log.c_str(), expected.c_str())) {
    Write("---- log of the survey:\n");
    Write(sink.log.c_str());
    Write("----\n");
  }

  LoggingSink missing;
  CALL("Import", plugin->Import(Beside("no such file.sdr"), &missing));
  Expect(missing.log.size() == 0, "a missing file gives no sink call");

  // Slot 19, as the host's `delete` calls it: flag 1.
  CALL("delete", delete plugin);
}

// Devices and pipes are no level files: no sink call, and no wait.
void NotDiskFiles(CreatePluginFunction create) {
  IVelkBasedMIP* plugin = Create(create);
  const wchar_t* const paths[] = {L"NUL", L"CON", L"\\\\.\\NUL", L"\\\\.\\pipe\\tolvaren-no-such-pipe"};
  for (const wchar_t* path : paths) {
    LoggingSink sink;
    CALL("Import", plugin->Import(path, &sink));
    Expect(sink.log.size() == 0, "a device or pipe gives no sink call");
  }
  CALL("Release", plugin->Release());
}

// Imports the file with a sink that raises Microsoft's C++ exception from
// its third SetProgress; true when the exception reached this handler.
bool RaisingImport(IVelkBasedMIP* plugin, const wchar_t* path, LoggingSink& sink) {
  sink.raiseAtProgress = 3;
  DWORD code = 0;
  __try {
    plugin->Import(path, &sink);
  } __except (code = _exception_code(), 1) {
  }
  return code == kMicrosoftCppException;
}

void ExceptionFromTheSink(CreatePluginFunction create) {
  IVelkBasedMIP* plugin = Create(create);
  const wchar_t* const path = Beside("raising.sdr");
  Expect(CopyWhole(Beside("survey.sdr"), path), "a copy of the survey");

  LoggingSink sink;
  Expect(RaisingImport(plugin, path, sink), "the sink's exception reaches the host's handler");
  // No call after the one that raised.
  const char* log = sink.log.c_str();
  const char* lastLine = log;
  for (const char* p = log; *p != '\0'; ++p) {
    if (*p == '\n' && p[1] != '\0') lastLine = p + 1;
  }
  Expect(Equal(lastLine, "SetProgress 80\n"), "the third SetProgress was the last call");
  // The plug-in holds no handle of the file any more.
  Expect(DeleteFileW(path) != 0, "the file can be deleted at once after the exception");

  // What interrupted imports leave behind.
  Expect(CopyWhole(Beside("survey.sdr"), path), "a copy of the survey");
  LoggingSink warmUp;
  RaisingImport(plugin, path, warmUp);
  const SIZE_T before = HeapBytesInUse();
  constexpr int kImports = 1000;
  bool allCaught = true;
  for (int i = 0; i < kImports; ++i) {
    LoggingSink again;
    allCaught = RaisingImport(plugin, path, again) && allCaught;
  }
  const SIZE_T after = HeapBytesInUse();
  Expect(allCaught, "every exception reaches the host's handler");
  Expect(DeleteFileW(path) != 0, "the file can be deleted after 1000 interrupted imports");
  ReportBytes("heap left by 1000 interrupted imports of the 864-byte survey",
              static_cast<long>(after) - static_cast<long>(before));
  CALL("Release", plugin->Release());
}

// Objects created and deleted through slot 19 (and through Release) leave
// the heap as it was.
void DeletionsKeepMemoryFlat(CreatePluginFunction create) {
  delete Create(create);  // the C runtime's first allocation sets up its heap
  const SIZE_T heapBefore = HeapBytesInUse();
  const SIZE_T privateBefore = PrivateBytes();
  constexpr int kCycles = 1000000;
  for (int i = 0; i < kCycles; ++i) delete create();
  const SIZE_T heapAfter = HeapBytesInUse();
  const SIZE_T privateAfter = PrivateBytes();
  Expect(heapAfter == heapBefore, "a million deletions through slot 19 leave the heap as it was");
  ReportBytes("heap after a million create-and-delete cycles, change",
              static_cast<long>(heapAfter) - static_cast<long>(heapBefore));
  ReportBytes("private bytes after a million create-and-delete cycles, change",
              static_cast<long>(privateAfter) - static_cast<long>(privateBefore));

  for (int i = 0; i < 1000; ++i) create()->Release();
  Expect(HeapBytesInUse() == heapBefore, "objects released to zero leave the heap as it was");
}

}  // namespace

extern "C" void HostMain() {
  FindFolder();
  const HANDLE library = LoadLibraryW(Beside("tolvaren.dll"));
  Expect(library != nullptr, "LoadLibraryW(tolvaren.dll)");
  void* factory = library != nullptr ? GetProcAddress(library, "CreatePluginVelk") : nullptr;
  Expect(factory != nullptr, "GetProcAddress(CreatePluginVelk)");
  if (factory != nullptr) {
    const auto create = reinterpret_cast<CreatePluginFunction>(factory);
    EverySlot(create);
    NotDiskFiles(create);
    ExceptionFromTheSink(create);
    DeletionsKeepMemoryFlat(create);
  }

  Text summary;
#if defined(_M_IX86)
  summary += "Microsoft-ABI host, x86: ";
#else
  summary += "Microsoft-ABI host, x64: ";
#endif
  summary.AddNumber(g_checks);
  summary += " checks, ";
  summary.AddNumber(g_failures);
  summary += " failed\n";
  Write(summary.c_str());
  ExitProcess(g_failures == 0 ? 0 : 1);
}
