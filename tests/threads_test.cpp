// The plug-in from several threads at once: its reference count, and imports
// on several objects and threads side by side. ThreadSanitizer runs this file
// in CI; AddressSanitizer reports an object destroyed too early (a use after
// free) or twice, and LeakSanitizer one never destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "plugin/ref_counted.h"
#include "tests/support/import_file.h"
#include "tests/support/temp_file.h"

namespace {

constexpr int kThreads = 4;

// Runs `work(t)` on kThreads threads that start together.
template <class Work>
void OnThreads(Work work) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&go, &work, t] {
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      work(t);
    });
  }
  go.store(true, std::memory_order_release);
  for (std::thread& thread : threads) thread.join();
}

// Takes and drops references the ways a host does: AddRef, GetInterface with
// each known identifier, and an unknown one that must add nothing. Returns
// how many of its Release calls reported the object destroyed.
int Churn(Plugin::IVelkBasedMIP* plugin, int rounds) {
  int destroyed = 0;
  for (int r = 0; r < rounds; ++r) {
    plugin->AddRef();
    if (plugin->GetInterface(r % 3) != plugin) ADD_FAILURE() << "GetInterface(" << r % 3 << ")";
    if (plugin->GetInterface(3) != nullptr) ADD_FAILURE() << "GetInterface(3)";
    destroyed += plugin->Release();
    destroyed += plugin->Release();
  }
  return destroyed;
}

TEST(ThreadedReferenceCount, HeldObjectSurvivesAnyChurn) {
  Plugin::IVelkBasedMIP* plugin = TheLibrary().Create();
  std::atomic<int> destroyed{0};
  OnThreads([&](int) { destroyed += Churn(plugin, 20000); });
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_TRUE(plugin->Release());
}

// Every thread holds one reference and drops it when done; the host drops
// its own at once. Whichever Release comes last, and only that one, destroys
// the object.
TEST(ThreadedReferenceCount, LastReleaseOnAnyThreadDestroysOnce) {
  for (int trial = 0; trial < 50; ++trial) {
    Plugin::IVelkBasedMIP* plugin = TheLibrary().Create();
    for (int t = 0; t < kThreads; ++t) plugin->AddRef();
    std::atomic<int> destroyed{0};
    std::thread host([&] { destroyed += plugin->Release(); });
    OnThreads([&](int) {
      int mine = Churn(plugin, 200);
      mine += plugin->Release();
      destroyed += mine;
    });
    host.join();
    EXPECT_EQ(destroyed.load(), 1) << "trial " << trial;
  }
}

// The same reference counting, on an object that shows its destruction: the
// destructor runs once, and finds the count at 0.
class ICounted : public Plugin::IRefCounted {
 public:
  virtual void* DeleteThis(std::uint32_t flags) = 0;

 protected:
  ~ICounted() = default;
};

class ObservedObject final : public Plugin::CRefCountedImpl<ICounted, 1> {
 public:
  ObservedObject(std::atomic<int>& destructions, std::atomic<int>& countAtDestruction)
      : destructions_(destructions), countAtDestruction_(countAtDestruction) {
    AddRef();
  }
  void* DeleteThis(std::uint32_t /*flags*/) override {
    delete this;
    return nullptr;  // Release ignores the address
  }

 private:
  ~ObservedObject() {
    countAtDestruction_ = m_count.load();
    ++destructions_;
  }

  std::atomic<int>& destructions_;
  std::atomic<int>& countAtDestruction_;
};

TEST(ThreadedReferenceCount, DestructorRunsOnceAtZero) {
  for (int trial = 0; trial < 50; ++trial) {
    std::atomic<int> destructions{0};
    std::atomic<int> countAtDestruction{-1};
    auto* object = new ObservedObject(destructions, countAtDestruction);
    for (int t = 0; t < kThreads; ++t) object->AddRef();
    std::atomic<int> destroyedByRelease{0};
    destroyedByRelease += object->Release();
    OnThreads([&](int) {
      for (int r = 0; r < 200; ++r) {
        // Each thread's own reference keeps the object alive here, which the
        // static analyzer cannot follow through the atomic count.
        object->AddRef();  // NOLINT(clang-analyzer-cplusplus.NewDelete)
        destroyedByRelease += object->Release();
      }
      destroyedByRelease += object->Release();
    });
    EXPECT_EQ(destructions.load(), 1) << "trial " << trial;
    EXPECT_EQ(countAtDestruction.load(), 0) << "trial " << trial;
    EXPECT_EQ(destroyedByRelease.load(), 1) << "trial " << trial;
  }
}

// Level files of different shapes, so that imports running side by side
// would show it if they shared any state: job names, paired procedures and
// block numbers carry from line to line.
const char* const kFiles[] = {
    "00NMSDR20 V03\r\n10NMNORTH\r\n13NMLVProcess:BFFB\r\n61NMBM01                 100.00000\r\n62NM    7\r\n"
    "63NMBM01   1.52340    25.120BS1\r\n63NMTP01   1.48210    25.080FS1\r\n63NMTP01   1.60230    30.500BS\r\n",
    "10NMSOUTH\n61NMBM20                  12,5\n62NM   -3\n63NMBM20      0,25      1e2 FS\n63NMK001  -0.5     "
    "NAN       IS2\n61NMBM21\n63NMBM21\n",
    "61NMA001                       1\n63NMA001   2.00000     3.000FIX\n\x1Atrailing bytes\n",
};

TEST(ThreadedImports, SideBySideGiveTheSameLogsAsOneByOne) {
  TempFolder folder;
  std::vector<std::u16string> paths;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    paths.push_back(ToUtf16(folder.Write("level" + std::to_string(i) + ".sdr", kFiles[i])));
    expected.push_back(ImportPath(paths.back()));
  }

  // Two objects shared by the threads, and one of each thread's own.
  PluginObject shared[] = {PluginObject(TheLibrary()), PluginObject(TheLibrary())};
  constexpr int kRounds = 30;
  std::vector<std::vector<std::string>> logs(kThreads);
  OnThreads([&](int t) {
    PluginObject own(TheLibrary());
    for (int r = 0; r < kRounds; ++r) {
      const std::size_t file = static_cast<std::size_t>(t + r) % paths.size();
      Plugin::IVelkBasedMIP* plugin = r % 2 == 0 ? own.get() : shared[(t + r) % 2].get();
      RecordingSink sink;
      plugin->Import(ToPluginPath(paths[file]).c_str(), &sink);
      logs[static_cast<std::size_t>(t)].push_back(sink.log);
    }
  });

  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRounds; ++r) {
      const std::size_t file = static_cast<std::size_t>(t + r) % paths.size();
      EXPECT_EQ(logs[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)], expected[file])
          << "thread " << t << ", round " << r;
    }
  }
}

}  // namespace
