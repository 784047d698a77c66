// A host of the Tolvaren plug-in in one file: it loads tolvaren.dll, asks
// CanImport about the level file's first line, imports the file into a
// sink that prints each call it receives, one line per call, and releases
// the plug-in. For survey.sdr it prints survey.log.
//
// Usage: sample_host LEVEL_FILE [PLUGIN_DLL]
// Without PLUGIN_DLL it loads tolvaren.dll from its own folder.
//
// Only <windows.h> and tolvaren.h; builds with Microsoft's compiler and
// with MinGW-w64 (link oleaut32 and shell32).
#include <windows.h>
#include <shellapi.h>  // CommandLineToArgvW

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include <tolvaren/tolvaren.h>

namespace {

// Prints every call; answers QuerySightKind with the kind of the current
// point, which makes the plug-in mark back and fore sight lines.
class PrintingSink final : public ILevelDataSink {
 public:
  void Reserved0() override { Print("Reserved0"); }
  void BeginImport(int32_t totalLength) override { Print("BeginImport", totalLength); }
  void SetProgress(int32_t position) override { Print("SetProgress", position); }
  void EndImport() override { Print("EndImport"); }
  bool ContinueImport() override {
    Print("ContinueImport");
    return true;  // false would stop the import; EndImport still follows
  }
  void SetRunName(const char* name) override { PrintText("SetRunName", name); }
  void Reserved6() override { Print("Reserved6"); }
  void Reserved7() override { Print("Reserved7"); }
  void Reserved8() override { Print("Reserved8"); }
  void Reserved9() override { Print("Reserved9"); }
  void Reserved10() override { Print("Reserved10"); }
  void Reserved11() override { Print("Reserved11"); }
  void SetPairedProcedureA(bool paired) override { PrintFlag("SetPairedProcedureA", paired); }
  void SetPairedProcedureB(bool paired) override { PrintFlag("SetPairedProcedureB", paired); }
  void BeginPoint() override {
    kind_ = 0;
    Print("BeginPoint");
  }
  void CommitPoint() override { Print("CommitPoint"); }
  void Reserved16() override { Print("Reserved16"); }
  void Reserved17() override { Print("Reserved17"); }
  void SetPointName(const char* name) override { PrintText("SetPointName", name); }
  void SetPointValue(double value) override { PrintNumber("SetPointValue", value); }
  void SetSightValueB(double distance) override { PrintNumber("SetSightValueB", distance); }
  void SetBlockNumber(int32_t block) override { Print("SetBlockNumber", block); }
  void SetSightValueA(double reading) override { PrintNumber("SetSightValueA", reading); }
  void Reserved23() override { Print("Reserved23"); }
  void SetSightKind(int32_t kind) override {
    kind_ = kind;
    Print("SetSightKind", kind);
  }
  int32_t QuerySightKind(int32_t which) override {
    Print("QuerySightKind", which);
    return kind_;
  }
  void Reserved26() override { Print("Reserved26"); }
  void Reserved27() override { Print("Reserved27"); }
  void Reserved28() override { Print("Reserved28"); }
  void Reserved29() override { Print("Reserved29"); }
  void MarkBackSightLine(int32_t lineNumber) override { Print("MarkBackSightLine", lineNumber); }
  void MarkForeSightLine(int32_t lineNumber) override { Print("MarkForeSightLine", lineNumber); }

 private:
  static void Print(const char* call) { std::printf("%s\n", call); }
  static void Print(const char* call, int32_t number) { std::printf("%s %ld\n", call, static_cast<long>(number)); }
  static void PrintFlag(const char* call, bool flag) { std::printf("%s %s\n", call, flag ? "true" : "false"); }
  // The shortest text that reads back as the same double.
  static void PrintNumber(const char* call, double value) {
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    *end.ptr = '\0';
    std::printf("%s %s\n", call, text);
  }
  // The file's own bytes, quoted; bytes outside printable ASCII as \xHH.
  static void PrintText(const char* call, const char* text) {
    std::string quoted = "'";
    for (const char* p = text; *p != '\0'; ++p) {
      const auto byte = static_cast<unsigned char>(*p);
      if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
        quoted += static_cast<char>(byte);
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        quoted += escaped;
      }
    }
    std::printf("%s %s'\n", call, quoted.c_str());
  }

  int32_t kind_ = 0;
};

// The level file's first line, as CanImport wants it: the bytes up to the
// first CR or LF (at most 255), NUL-terminated.
bool ReadFirstLine(const wchar_t* path, std::string& line) {
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  line.clear();
  for (int c = std::fgetc(file); c != EOF && c != '\r' && c != '\n' && line.size() < 255; c = std::fgetc(file)) {
    line += static_cast<char>(c);
  }
  std::fclose(file);
  return true;
}

// The folder of this program, with its final backslash.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return L"";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

int Run(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: sample_host LEVEL_FILE [PLUGIN_DLL]\n");
    return 2;
  }
  const std::wstring dllPath = argc == 3 ? std::wstring(argv[2]) : ProgramFolder() + L"tolvaren.dll";

  // Loading it: the DLL, its one export, and a plug-in object with one
  // reference.
  const HMODULE module = LoadLibraryW(dllPath.c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %ls: error %lu\n", dllPath.c_str(), GetLastError());
    return 3;
  }
  using Factory = decltype(&CreatePluginVelk);
  const auto create = reinterpret_cast<Factory>(reinterpret_cast<void*>(GetProcAddress(module, "CreatePluginVelk")));
  if (create == nullptr) {
    std::fprintf(stderr, "%ls exports no CreatePluginVelk: not the Tolvaren plug-in\n", dllPath.c_str());
    FreeLibrary(module);
    return 3;
  }
  Plugin::IVelkBasedMIP* const plugin = create();

  const BSTR name = plugin->GetName();
  std::fprintf(stderr, "plug-in %ls from %ls\n", name, dllPath.c_str());
  SysFreeString(name);

  int status = 0;
  std::string firstLine;
  if (!ReadFirstLine(argv[1], firstLine)) {
    std::fprintf(stderr, "cannot read %ls\n", argv[1]);
    status = 4;
  } else if (!plugin->CanImport(firstLine.c_str(), nullptr)) {
    std::fprintf(stderr, "%ls is not an SDR20 level file\n", argv[1]);
    status = 5;
  } else {
    PrintingSink sink;
    plugin->Import(argv[1], &sink);
  }

  plugin->Release();  // the last reference: the object is destroyed
  FreeLibrary(module);
  return status;
}

}  // namespace

int main() {
  // The arguments in UTF-16, so that any file name works.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return 2;
  const int status = Run(argc, argv);
  LocalFree(argv);
  return status;
}
