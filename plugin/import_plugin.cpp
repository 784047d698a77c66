#include "plugin/import_plugin.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "reader/read_level_file.h"

#if !defined(_WIN32)
#include "platform/automation_string.h"
#endif

namespace {

// {FBF6D2A6-E644-4AE5-B3D2-527924E71D95}
constexpr GUID kPluginId = {0xFBF6D2A6, 0xE644, 0x4AE5, {0xB3, 0xD2, 0x52, 0x79, 0x24, 0xE7, 0x1D, 0x95}};

// OLECHAR is wchar_t on Windows and char16_t elsewhere; both are UTF-16.
#if defined(_WIN32)
#define TOLVAREN_OLE_TEXT(text) L##text
#else
#define TOLVAREN_OLE_TEXT(text) u##text
#endif

constexpr OLECHAR kPluginName[] = TOLVAREN_OLE_TEXT("Tolvaren");
constexpr OLECHAR kFileFilter[] = TOLVAREN_OLE_TEXT("*.txt;*.sdr");
constexpr OLECHAR kEmptyText[] = TOLVAREN_OLE_TEXT("");

// A new automation string for the host, which frees it with SysFreeString:
// OleAut32's on Windows, the library's own elsewhere (allocated by a direct
// call, so no other SysAllocString in the process can stand in for it).
BSTR NewHostString(const OLECHAR* text) {
#if defined(_WIN32)
  BSTR result = SysAllocString(text);
#else
  BSTR result = Platform::AllocateAutomationString(text);
#endif
  if (result == nullptr) throw std::bad_alloc();
  return result;
}

}  // namespace

CImportPluginImpl* CImportPluginImpl::Create() {
  auto* plugin = new CImportPluginImpl();
  plugin->AddRef();
  return plugin;
}

void* CImportPluginImpl::GetInterface(std::int32_t interfaceId) {
  if (interfaceId < 0 || interfaceId > 2) return nullptr;
  AddRef();
  return static_cast<Plugin::IVelkBasedMIP*>(this);
}

BSTR CImportPluginImpl::GetName() { return NewHostString(kPluginName); }
#if defined(_WIN32)
GUID* CImportPluginImpl::GetId(GUID* result) {
  *result = kPluginId;
  return result;
}
#else
GUID CImportPluginImpl::GetId() { return kPluginId; }
#endif
std::int32_t CImportPluginImpl::QueryValueA() { return 1; }
void CImportPluginImpl::AcceptA(void* /*ignored*/) {}
void CImportPluginImpl::AcceptB(void* /*ignored*/) {}
std::int32_t CImportPluginImpl::QueryValueB() { return 0; }
BSTR CImportPluginImpl::GetFileFilter() { return NewHostString(kFileFilter); }
BSTR CImportPluginImpl::GetFormatName() { return NewHostString(kPluginName); }

void CImportPluginImpl::Import(LevelFilePath path, ILevelDataSink* sink) {
  if (path == nullptr || sink == nullptr) return;
  Reader::ReadLevelFile(path, *sink);
}

bool CImportPluginImpl::CanImport(const char* text, void* /*ignored*/) {
  if (text == nullptr) return false;
  // The tag sits at offsets 4 to 8; nothing else of the text is examined.
  constexpr std::size_t kTagOffset = 4;
  constexpr char kTag[] = "SDR20";
  constexpr std::size_t kTagLength = sizeof kTag - 1;
  for (std::size_t i = 0; i < kTagOffset; ++i) {
    if (text[i] == '\0') return false;
  }
  // Compares byte by byte and stops at the text's NUL, which the tag lacks.
  return std::strncmp(text + kTagOffset, kTag, kTagLength) == 0;
}

std::int32_t CImportPluginImpl::QueryValueC() { return 0; }
BSTR CImportPluginImpl::GetTextA(void* /*ignored*/) { return NewHostString(kEmptyText); }
std::int32_t CImportPluginImpl::QueryValueD(void* /*ignored*/) { return -1; }
bool CImportPluginImpl::QueryFlagA(void* /*ignored*/) { return false; }
BSTR CImportPluginImpl::GetTextB(void* /*ignored*/) { return NewHostString(kEmptyText); }
BSTR CImportPluginImpl::GetTextC(void* /*ignored1*/, void* /*ignored2*/) { return NewHostString(kEmptyText); }

void* CImportPluginImpl::DeleteThis(std::uint32_t flags) {
  // The object owns nothing but its memory, so destroying it without the
  // free (flag 0) is the destructor alone. The address goes back as a
  // number: the caller may compare it, never use it to reach the object.
  const auto address = reinterpret_cast<std::uintptr_t>(this);
  if ((flags & kFreeMemory) != 0) {
    delete this;
  } else {
    this->~CImportPluginImpl();
  }
  return reinterpret_cast<void*>(address);  // NOLINT(clang-analyzer-cplusplus.NewDelete): only the address
}

static_assert(sizeof(CImportPluginImpl) == 2 * sizeof(void*), "the object holds its table and its count, nothing else");
