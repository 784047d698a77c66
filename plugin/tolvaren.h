// Public interface of the Tolvaren import plug-in for SDR20 level files.
//
// A host loads the library, calls CreatePluginVelk and from then on talks to
// the object only through the tables of virtual operations declared here. The
// plug-in reads a level file and pushes every run, point and sight into the
// host's ILevelDataSink.
//
// This header is self-contained: a host needs nothing else to use the plug-in.
//
// Rules that hold for every operation below:
// - Tables never change: the order of the operations is the binary contract.
// - Interfaces have no virtual destructor. The plug-in object's table has
//   exactly twenty operations on every platform; the last, DeleteThis, has
//   the shape Microsoft's compilers give a virtual destructor, so that a
//   host whose own header declares one still destroys the object correctly.
//   Hosts drop references with Release, whose last call destroys the object
//   through DeleteThis.
// - Texts returned to the host are automation strings (BSTR), newly allocated
//   on every call and never null; the host owns them and frees them with
//   SysFreeString.
#ifndef TOLVAREN_PLUGIN_H
#define TOLVAREN_PLUGIN_H

#if defined(_WIN32)
// Only a header that every compiler brings itself, clang's Microsoft mode
// included: no C++ library and no Windows SDK needed.
#include <stdint.h>

// What the header needs of Windows, declared exactly as the SDK's wtypes.h,
// guiddef.h and oleauto.h declare it (a typedef may be repeated; GUID has
// the SDK's guard), so the header needs no SDK and may come before or after
// <windows.h>, <winsock2.h> or <oleauto.h>. The functions are OleAut32's:
// link oleaut32.
typedef wchar_t OLECHAR;
typedef OLECHAR* BSTR;
#ifndef GUID_DEFINED
#define GUID_DEFINED
typedef struct _GUID {
  unsigned long Data1;
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
} GUID;
#endif
extern "C" {
/// Allocates a copy of the NUL-terminated text; null for a null text.
__declspec(dllimport) BSTR __stdcall SysAllocString(const OLECHAR* text);
/// Frees an automation string; null is a no-op.
__declspec(dllimport) void __stdcall SysFreeString(BSTR text);
/// Number of code units in the string, not counting the NUL; 0 for null.
__declspec(dllimport) unsigned int __stdcall SysStringLen(BSTR text);
}
#define TOLVAREN_EXPORT extern "C" __declspec(dllexport)
#else
#include <cstdint>
#include <type_traits>

// Automation strings: a 32-bit byte count, then UTF-16 code units, then a
// 16-bit NUL. A BSTR points at the first code unit.
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;

// A 128-bit identifier in its usual binary layout.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(std::is_trivially_copyable<GUID>::value, "GUID is plain data");

#define TOLVAREN_EXPORT extern "C" __attribute__((visibility("default")))

/// Allocates a copy of the NUL-terminated text; null for a null text or when
/// memory runs out. The caller frees it with SysFreeString. [any thread]
TOLVAREN_EXPORT BSTR SysAllocString(const OLECHAR* text);
/// Frees a string from SysAllocString or from the plug-in; null is a no-op.
/// [any thread]
TOLVAREN_EXPORT void SysFreeString(BSTR text);
/// Number of code units in the string, not counting the NUL; 0 for null.
/// [any thread]
TOLVAREN_EXPORT uint32_t SysStringLen(BSTR text);
#endif

static_assert(sizeof(GUID) == 16, "GUID crosses the boundary as 16 bytes");

/// Path of a file to import: a NUL-terminated UTF-16 string.
typedef const OLECHAR* LevelFilePath;

/// Kind of a sight, as passed to ILevelDataSink::SetSightKind.
enum SightKind : int32_t {
  SightKindBack = 1,
  SightKindFore = 2,
  SightKindIntermediate = 3,
  SightKindFixed = 4,
};

/// The host's receiver of one import. The plug-in calls it only from the
/// thread that called Import, one call at a time, and never keeps it after
/// Import returns. Texts passed in are NUL-terminated 8-bit strings with the
/// file's own bytes, valid only during the call. Slots marked Reserved exist
/// in the host's table but are never called.
class ILevelDataSink {
 public:
  virtual void Reserved0() = 0;
  /// Once per import, first: the number of characters in the file's text.
  virtual void BeginImport(int32_t totalLength) = 0;
  /// Once per line, before the line is handled: the characters of the lines
  /// taken so far, this one included, line feeds not counted. So it stays
  /// below BeginImport's length whenever the text has a line feed; a host
  /// shows its 100 % at EndImport.
  virtual void SetProgress(int32_t position) = 0;
  /// Once per import, last: the import is complete (100 %).
  virtual void EndImport() = 0;
  /// Before every line; false stops the import (EndImport still follows).
  virtual bool ContinueImport() = 0;
  /// Name of the run that a run start begins.
  virtual void SetRunName(const char* name) = 0;
  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  virtual void Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
  /// Whether the run is observed in a paired (two back, two fore) order.
  virtual void SetPairedProcedureA(bool paired) = 0;
  /// Same state as SetPairedProcedureA, sent just before it.
  virtual void SetPairedProcedureB(bool paired) = 0;
  /// Starts a new point; the calls up to CommitPoint describe it.
  virtual void BeginPoint() = 0;
  /// Keeps the point begun last. A point never committed is dropped.
  virtual void CommitPoint() = 0;
  virtual void Reserved16() = 0;
  virtual void Reserved17() = 0;
  /// Name of the current point, exactly as in the file.
  virtual void SetPointName(const char* name) = 0;
  /// Value of a run's starting point.
  virtual void SetPointValue(double value) = 0;
  /// Second value of a sight.
  virtual void SetSightValueB(double value) = 0;
  /// Block number of a sight.
  virtual void SetBlockNumber(int32_t block) = 0;
  /// First value of a sight.
  virtual void SetSightValueA(double value) = 0;
  virtual void Reserved23() = 0;
  /// Kind of the current sight (a SightKind value).
  virtual void SetSightKind(int32_t kind) = 0;
  /// Asked with -1 after a back or fore sight; the plug-in compares the
  /// answer with the kind it has just set.
  virtual int32_t QuerySightKind(int32_t which) = 0;
  virtual void Reserved26() = 0;
  virtual void Reserved27() = 0;
  virtual void Reserved28() = 0;
  virtual void Reserved29() = 0;
  /// 1-based number of the file line that holds the current back sight.
  virtual void MarkBackSightLine(int32_t lineNumber) = 0;
  /// 1-based number of the file line that holds the current fore sight.
  virtual void MarkForeSightLine(int32_t lineNumber) = 0;

 protected:
  ~ILevelDataSink() = default;
};

namespace Plugin {

/// Reference counting, shared by every interface of the object.
class IRefCounted {
 public:
  /// Adds one reference. [any thread]
  virtual void AddRef() = 0;
  /// Drops one reference; true exactly when this call destroyed the object,
  /// which must then not be used again. [any thread]
  virtual bool Release() = 0;

 protected:
  ~IRefCounted() = default;
};

class IPlugin : public IRefCounted {
 public:
  /// The object itself for identifiers 0, 1 and 2, with one reference added
  /// that the caller releases; null, with no reference added, for any other.
  /// [any thread]
  virtual void* GetInterface(int32_t interfaceId) = 0;
  /// "Tolvaren"; a new string the caller frees with SysFreeString.
  /// [any thread]
  virtual BSTR GetName() = 0;
#if defined(_WIN32)
  /// Writes the plug-in's identifier {FBF6D2A6-E644-4AE5-B3D2-527924E71D95}
  /// to *result and returns result. [any thread]
  /// Declared with the result pointer as an argument because that is how
  /// Microsoft's compilers call a member function declared `GUID GetId()`:
  /// `this` first, then the result pointer (x64: RCX, RDX; x86: ECX and the
  /// stack, which the callee clears), and the pointer comes back as the
  /// result. For `GUID GetId()` MinGW's g++ would pass the two the other way
  /// round.
  virtual GUID* GetId(GUID* result) = 0;
#else
  /// The plug-in's identifier {FBF6D2A6-E644-4AE5-B3D2-527924E71D95}.
  /// [any thread]
  virtual GUID GetId() = 0;
#endif
  /// Always 1. [any thread]
  virtual int32_t QueryValueA() = 0;
  /// Ignores its argument and keeps no pointer to it. [any thread]
  virtual void AcceptA(void* ignored) = 0;
  /// Ignores its argument and keeps no pointer to it. [any thread]
  virtual void AcceptB(void* ignored) = 0;
  /// Always 0. [any thread]
  virtual int32_t QueryValueB() = 0;

 protected:
  ~IPlugin() = default;
};

class IFileImportPlugin : public IPlugin {
 public:
  /// "*.txt;*.sdr"; a new string the caller frees with SysFreeString.
  /// [any thread]
  virtual BSTR GetFileFilter() = 0;
  /// "Tolvaren"; a new string the caller frees with SysFreeString.
  /// [any thread]
  virtual BSTR GetFormatName() = 0;
  /// Reads the file at `path` into `sink` before returning, calling the sink
  /// only on this thread. A file that cannot be read (missing, or anything
  /// but a regular file: a directory, FIFO, socket or device; on Windows
  /// anything but a disk file, such as NUL, CON or a pipe), a null path or a
  /// null sink: no sink call at all, and no wait.
  /// The file is read whole and closed before the first sink call, so the
  /// plug-in holds no handle of the operating system while the sink runs.
  /// The object keeps nothing from one import to the next; imports on
  /// different threads need different sinks. [any thread]
  ///
  /// An exception that leaves the sink:
  /// - Linux, and the 64-bit Windows DLL with a sink built by MinGW's g++:
  ///   a C++ exception passes through to the caller of Import. No further
  ///   sink call follows, and the import frees everything on the way out
  ///   (a thousand interrupted imports leave the heap as it was).
  /// - Windows, both DLLs: a structured exception, which is what a throw of
  ///   Microsoft's C++ compiler raises (code 0xE06D7363), reaches the host's
  ///   handler, and no further sink call follows. The file is closed
  ///   already and may be deleted at once, but the import's clean-ups do
  ///   not run on the way: each such import leaves what it held at that
  ///   moment allocated for the life of the process, its text buffer (the
  ///   file's size plus one byte) and any text of it longer than 15
  ///   characters (such as a long job name).
  /// - The 32-bit Windows DLL with a sink built by MinGW's g++: a C++
  ///   exception cannot cross the DLL and ends the process.
  /// So a host must not let exceptions out of its sink where they do not
  /// pass through cleanly; it stops an import by answering false from
  /// ContinueImport.
  virtual void Import(LevelFilePath path, ILevelDataSink* sink) = 0;
  /// True when the NUL-terminated text (usually the file's first line) has
  /// "SDR20" at offsets 4 to 8; false for null. The second argument is
  /// ignored. [any thread]
  virtual bool CanImport(const char* text, void* ignored) = 0;

 protected:
  ~IFileImportPlugin() = default;
};

class IVelkBasedMIP : public IFileImportPlugin {
 public:
  /// Always 0. [any thread]
  virtual int32_t QueryValueC() = 0;
  /// An empty string the caller frees with SysFreeString. [any thread]
  virtual BSTR GetTextA(void* ignored) = 0;
  /// Always -1. [any thread]
  virtual int32_t QueryValueD(void* ignored) = 0;
  /// Always false. [any thread]
  virtual bool QueryFlagA(void* ignored) = 0;
  /// An empty string the caller frees with SysFreeString. [any thread]
  virtual BSTR GetTextB(void* ignored) = 0;
  /// An empty string the caller frees with SysFreeString. [any thread]
  virtual BSTR GetTextC(void* ignored1, void* ignored2) = 0;
  /// Destroys the object whatever its count, frees its memory when bit 0 of
  /// `flags` is set (other bits are ignored), and returns the object's
  /// former address. This is slot 19, shaped as Microsoft's compilers call
  /// a virtual destructor: one 32-bit flag (x86: on the stack, removed by
  /// the callee; x64: in EDX), the object's address returned. So a host
  /// whose header declares a virtual destructor there and deletes the
  /// object (flag 1) neither crashes nor leaks. Hosts should drop their
  /// references with Release instead; after this call no operation may be
  /// called, Release included. [any thread, while no other call runs]
  virtual void* DeleteThis(uint32_t flags) = 0;

 protected:
  ~IVelkBasedMIP() = default;
};

}  // namespace Plugin

/// Creates a plug-in object with one reference, which the caller drops with
/// Release. Throws std::bad_alloc when memory runs out. [any thread]
TOLVAREN_EXPORT Plugin::IVelkBasedMIP* CreatePluginVelk();

#endif  // TOLVAREN_PLUGIN_H
