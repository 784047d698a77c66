// The few functions of Windows that the test host calls, declared here so
// that it needs no header of the platform's SDK. All are WINAPI (__stdcall).
#ifndef TOLVAREN_TESTS_MSVC_HOST_WIN32_H
#define TOLVAREN_TESTS_MSVC_HOST_WIN32_H

#define WINAPI __stdcall
#define IMPORT extern "C" __declspec(dllimport)

typedef void* HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;
// The type that sizeof yields, so it follows the pointer width: 8 bytes in a 64-bit build, where
// DWORD stays at 4.
typedef decltype(sizeof 0) SIZE_T;
typedef wchar_t* BSTR;  // an automation string of OleAut32

// All bits set, not null: CreateFileW returns this on failure, so a test against null would miss
// it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<SIZE_T>(-1)))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define GENERIC_READ 0x80000000ul
#define GENERIC_WRITE 0x40000000ul
#define FILE_SHARE_READ 1ul
#define CREATE_ALWAYS 2ul
#define OPEN_EXISTING 3ul
#define FILE_ATTRIBUTE_NORMAL 0x80ul
#define EXCEPTION_NONCONTINUABLE 1ul
#define PROCESS_HEAP_ENTRY_BUSY 0x0004

// HeapWalk writes through this layout, so its size must equal the SDK's: in a 64-bit build 16
// bytes up to pointers, then 16 and 8, 40 in all.
struct PROCESS_HEAP_ENTRY {
  void* lpData;
  DWORD cbData;
  unsigned char cbOverhead;
  unsigned char iRegionIndex;
  unsigned short wFlags;
  // A union of two structs in the SDK; only its size and alignment matter.
  void* pointers[2];
  DWORD numbers[2];
};

struct PROCESS_MEMORY_COUNTERS {
  // The caller stores the structure's size here before calling K32GetProcessMemoryInfo.
  DWORD cb;
  DWORD PageFaultCount;
  SIZE_T PeakWorkingSetSize;
  SIZE_T WorkingSetSize;
  SIZE_T QuotaPeakPagedPoolUsage;
  SIZE_T QuotaPagedPoolUsage;
  SIZE_T QuotaPeakNonPagedPoolUsage;
  SIZE_T QuotaNonPagedPoolUsage;
  SIZE_T PagefileUsage;  // the process's private bytes
  SIZE_T PeakPagefileUsage;
};

IMPORT HANDLE WINAPI GetStdHandle(DWORD which);
IMPORT BOOL WINAPI WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
IMPORT BOOL WINAPI ReadFile(HANDLE file, void* data, DWORD size, DWORD* read, void* overlapped);
IMPORT HANDLE WINAPI CreateFileW(const wchar_t* path, DWORD access, DWORD sharing, void* security, DWORD creation,
                                 DWORD flags, HANDLE templateFile);
IMPORT BOOL WINAPI CloseHandle(HANDLE handle);
IMPORT BOOL WINAPI DeleteFileW(const wchar_t* path);
IMPORT DWORD WINAPI GetModuleFileNameW(HANDLE module, wchar_t* path, DWORD size);
IMPORT HANDLE WINAPI LoadLibraryW(const wchar_t* path);
IMPORT void* WINAPI GetProcAddress(HANDLE module, const char* name);
IMPORT BOOL WINAPI FreeLibrary(HANDLE module);
IMPORT DWORD WINAPI GetLastError();
IMPORT void WINAPI RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const SIZE_T* arguments);
// Returns the number of heaps in the process; a result above count means the array was too small.
IMPORT DWORD WINAPI GetProcessHeaps(DWORD count, HANDLE* heaps);
IMPORT BOOL WINAPI HeapLock(HANDLE heap);
IMPORT BOOL WINAPI HeapUnlock(HANDLE heap);
// A walk starts with lpData null and passes the same entry back each time. Zero means the end as
// well as a failure; GetLastError tells them apart.
IMPORT BOOL WINAPI HeapWalk(HANDLE heap, PROCESS_HEAP_ENTRY* entry);
IMPORT HANDLE WINAPI GetCurrentProcess();
IMPORT BOOL WINAPI K32GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size);
// The noreturn lets a function with a result, such as _purecall, end in this call without a return
// statement.
IMPORT __declspec(noreturn) void WINAPI ExitProcess(unsigned exitCode);

// OleAut32's automation strings.
IMPORT void WINAPI SysFreeString(BSTR text);
IMPORT unsigned WINAPI SysStringLen(BSTR text);

#endif
