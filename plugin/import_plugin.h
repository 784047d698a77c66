#ifndef TOLVAREN_PLUGIN_IMPORT_PLUGIN_H
#define TOLVAREN_PLUGIN_IMPORT_PLUGIN_H

#include "plugin/ref_counted.h"
#include "plugin/tolvaren.h"

// The plug-in object. It holds only its table and its reference count; every
// import works on data local to that call.
class CImportPluginImpl final : public Plugin::CPluginImpl<Plugin::IVelkBasedMIP> {
 public:
  // The new object with one reference.
  static CImportPluginImpl* Create();

  void* GetInterface(std::int32_t interfaceId) override;
  BSTR GetName() override;
#if defined(_WIN32)
  GUID* GetId(GUID* result) override;
#else
  GUID GetId() override;
#endif
  std::int32_t QueryValueA() override;
  void AcceptA(void* ignored) override;
  void AcceptB(void* ignored) override;
  std::int32_t QueryValueB() override;
  BSTR GetFileFilter() override;
  BSTR GetFormatName() override;
  void Import(LevelFilePath path, ILevelDataSink* sink) override;
  bool CanImport(const char* text, void* ignored) override;
  std::int32_t QueryValueC() override;
  BSTR GetTextA(void* ignored) override;
  std::int32_t QueryValueD(void* ignored) override;
  bool QueryFlagA(void* ignored) override;
  BSTR GetTextB(void* ignored) override;
  BSTR GetTextC(void* ignored1, void* ignored2) override;
  void* DeleteThis(std::uint32_t flags) override;

 private:
  CImportPluginImpl() = default;
  ~CImportPluginImpl() = default;
};

#endif
