// The plug-in's interfaces as a host's developer declares them for
// Microsoft's C++ compiler: plain classes of pure virtual member functions
// in slot order, `GUID GetId()` returning its result by value, and a virtual
// destructor as the plug-in object's last slot. Compiled by clang for a
// *-windows-msvc target, these calls follow Microsoft's ABI exactly: on x86
// `this` in ECX and the arguments on the stack, removed by the callee; a
// struct result through a pointer passed after `this`; the destructor's slot
// called with a deletion flag.
#ifndef TOLVAREN_TESTS_MSVC_HOST_HOST_INTERFACES_H
#define TOLVAREN_TESTS_MSVC_HOST_HOST_INTERFACES_H

#include "tests/msvc_host/win32.h"  // BSTR

struct GUID {
  unsigned long Data1;
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
};

class ILevelDataSink {
 public:
  virtual void Reserved0() = 0;
  virtual void BeginImport(int totalLength) = 0;
  virtual void SetProgress(int position) = 0;
  virtual void EndImport() = 0;
  virtual bool ContinueImport() = 0;
  virtual void SetRunName(const char* name) = 0;
  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  virtual void Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
  virtual void SetPairedProcedureA(bool paired) = 0;
  virtual void SetPairedProcedureB(bool paired) = 0;
  virtual void BeginPoint() = 0;
  virtual void CommitPoint() = 0;
  virtual void Reserved16() = 0;
  virtual void Reserved17() = 0;
  virtual void SetPointName(const char* name) = 0;
  virtual void SetPointValue(double value) = 0;
  virtual void SetSightValueB(double value) = 0;
  virtual void SetBlockNumber(int block) = 0;
  virtual void SetSightValueA(double value) = 0;
  virtual void Reserved23() = 0;
  virtual void SetSightKind(int kind) = 0;
  virtual int QuerySightKind(int which) = 0;
  virtual void Reserved26() = 0;
  virtual void Reserved27() = 0;
  virtual void Reserved28() = 0;
  virtual void Reserved29() = 0;
  virtual void MarkBackSightLine(int lineNumber) = 0;
  virtual void MarkForeSightLine(int lineNumber) = 0;
};

class IRefCounted {
 public:
  virtual void AddRef() = 0;
  virtual bool Release() = 0;
};

class IPlugin : public IRefCounted {
 public:
  virtual void* GetInterface(int interfaceId) = 0;
  virtual BSTR GetName() = 0;
  virtual GUID GetId() = 0;
  virtual int QueryValueA() = 0;
  virtual void AcceptA(void* value) = 0;
  virtual void AcceptB(void* value) = 0;
  virtual int QueryValueB() = 0;
};

class IFileImportPlugin : public IPlugin {
 public:
  virtual BSTR GetFileFilter() = 0;
  virtual BSTR GetFormatName() = 0;
  virtual void Import(const wchar_t* path, ILevelDataSink* sink) = 0;
  virtual bool CanImport(const char* text, void* reserved) = 0;
};

class IVelkBasedMIP : public IFileImportPlugin {
 public:
  virtual int QueryValueC() = 0;
  virtual BSTR GetTextA(void* value) = 0;
  virtual int QueryValueD(void* value) = 0;
  virtual bool QueryFlagA(void* value) = 0;
  virtual BSTR GetTextB(void* value) = 0;
  virtual BSTR GetTextC(void* value1, void* value2) = 0;
  // Slot 19: `delete plugin` calls it with flag 1.
  virtual ~IVelkBasedMIP() {}
};

typedef IVelkBasedMIP* (*CreatePluginFunction)();

#endif
