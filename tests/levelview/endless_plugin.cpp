// A plug-in for testing a host's cancellation: its import delivers one run
// with its starting point and then keeps walking empty lines, asking
// ContinueImport before each, until the host answers false. So Ctrl-C
// always finds an import under way, however fast or busy the machine.
//
// When the environment names a descriptor in TOLVAREN_TEST_READY_FD, the
// import writes "importing\n" to it once the run has been delivered: a test
// waits for that instead of guessing how long to wait.
//
// With TOLVAREN_TEST_ENDLESS_POINTS set, every line after the run's start
// also delivers a sight, so the host writes output for as long as the
// import runs: a Ctrl-C then always lands while output is being written.
// Every seventh sight has a name that CSV must quote.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/automation_string.h"
#include "plugin/ref_counted.h"

namespace {

constexpr std::int32_t kClaimedLength = 1000000;

void SayImporting() {
  const char* fd = std::getenv("TOLVAREN_TEST_READY_FD");
  if (fd == nullptr) return;
  constexpr char kMessage[] = "importing\n";
  [[maybe_unused]] const ssize_t written = ::write(std::atoi(fd), kMessage, sizeof kMessage - 1);
}

void SendSight(ILevelDataSink& sink, std::int32_t line) {
  sink.BeginPoint();
  sink.SetPointName(line % 7 == 0 ? "A,\"B" : "TP1 ");
  sink.SetBlockNumber(1);
  sink.SetSightValueA(1.2345 + line % 1000 / 10000.0);
  sink.SetSightValueB(25.5);
  sink.SetSightKind(3);
  sink.CommitPoint();
}

class CEndlessPluginImpl final : public Plugin::CPluginImpl<Plugin::IVelkBasedMIP> {
 public:
  static CEndlessPluginImpl* Create() {
    auto* plugin = new CEndlessPluginImpl();
    plugin->AddRef();
    return plugin;
  }

  void* GetInterface(std::int32_t interfaceId) override {
    if (interfaceId < 0 || interfaceId > 2) return nullptr;
    AddRef();
    return static_cast<Plugin::IVelkBasedMIP*>(this);
  }
  BSTR GetName() override { return Platform::AllocateAutomationString(u"Endless"); }
  GUID GetId() override { return GUID{0x454E444C, 0x4553, 0x5321, {0, 0, 0, 0, 0, 0, 0, 1}}; }
  std::int32_t QueryValueA() override { return 1; }
  void AcceptA(void* /*ignored*/) override {}
  void AcceptB(void* /*ignored*/) override {}
  std::int32_t QueryValueB() override { return 0; }
  BSTR GetFileFilter() override { return Platform::AllocateAutomationString(u"*.*"); }
  BSTR GetFormatName() override { return Platform::AllocateAutomationString(u"Endless"); }
  bool CanImport(const char* /*text*/, void* /*ignored*/) override { return true; }
  std::int32_t QueryValueC() override { return 0; }
  BSTR GetTextA(void* /*ignored*/) override { return Platform::AllocateAutomationString(u""); }
  std::int32_t QueryValueD(void* /*ignored*/) override { return -1; }
  bool QueryFlagA(void* /*ignored*/) override { return false; }
  BSTR GetTextB(void* /*ignored*/) override { return Platform::AllocateAutomationString(u""); }
  BSTR GetTextC(void* /*ignored1*/, void* /*ignored2*/) override { return Platform::AllocateAutomationString(u""); }

  void* DeleteThis(std::uint32_t flags) override {
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    if ((flags & kFreeMemory) != 0) {
      delete this;
    } else {
      this->~CEndlessPluginImpl();
    }
    return reinterpret_cast<void*>(address);
  }

  void Import(LevelFilePath /*path*/, ILevelDataSink* sink) override {
    sink->BeginImport(kClaimedLength);
    if (sink->ContinueImport()) {
      sink->SetProgress(0);
      sink->SetRunName("ENDLESS");
      sink->SetPairedProcedureB(false);
      sink->SetPairedProcedureA(false);
      sink->BeginPoint();
      sink->SetPointName("BM01");
      sink->SetPointValue(100.0);
      sink->CommitPoint();
      SayImporting();
      // Lines, with progress creeping towards the claimed length.
      const bool points = std::getenv("TOLVAREN_TEST_ENDLESS_POINTS") != nullptr;
      std::int32_t position = 0;
      for (std::int32_t line = 2; sink->ContinueImport(); ++line) {
        if (position < kClaimedLength - 1) ++position;
        sink->SetProgress(position);
        if (points) SendSight(*sink, line);
      }
    }
    sink->EndImport();
  }

 private:
  CEndlessPluginImpl() = default;
  ~CEndlessPluginImpl() = default;
};

}  // namespace

TOLVAREN_EXPORT Plugin::IVelkBasedMIP* CreatePluginVelk() { return CEndlessPluginImpl::Create(); }
