// Slot 19 destroys the object and frees its memory only when bit 0 of its
// flag is set, as a destructor called by Microsoft's compilers does: flag 0
// is the destructor alone (an object whose memory its caller frees), flag 1
// the destructor and the free. This program replaces the global allocation
// functions, which the loaded plug-in binds to as well, so it sees every
// block the plug-in frees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/support/loaded_plugin.h"

namespace {

// Addresses passed to operator delete while `recording` is set.
bool recording = false;
std::vector<void*>* freed = nullptr;

void NoteFree(void* block) {
  if (recording && freed != nullptr) {
    recording = false;  // push_back may allocate
    freed->push_back(block);
    recording = true;
  }
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  NoteFree(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  NoteFree(block);
  std::free(block);
}

namespace {

// The blocks freed while `action` runs.
template <class Action>
std::vector<void*> FreedDuring(Action action) {
  std::vector<void*> blocks;
  blocks.reserve(16);
  freed = &blocks;
  recording = true;
  action();
  recording = false;
  freed = nullptr;
  return blocks;
}

struct DeleteCase {
  std::uint32_t flags;
  bool frees;
};

TEST(DeleteThis, FreesTheMemoryOnlyWithBitZero) {
  const LoadedPlugin library;
  const DeleteCase cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {0xfffffffe, false}, {0xffffffff, true}};
  for (const DeleteCase& c : cases) {
    Plugin::IVelkBasedMIP* plugin = library.Create();
    void* returned = nullptr;
    const std::vector<void*> blocks = FreedDuring([&] { returned = plugin->DeleteThis(c.flags); });
    EXPECT_EQ(returned, static_cast<void*>(plugin)) << "flags " << c.flags;
    if (c.frees) {
      EXPECT_EQ(blocks, std::vector<void*>{plugin}) << "flags " << c.flags;
    } else {
      EXPECT_TRUE(blocks.empty()) << "flags " << c.flags;
      // The memory is still the caller's, and the caller frees it.
      if (blocks.empty()) ::operator delete(static_cast<void*>(plugin));
    }
  }
}

TEST(DeleteThis, TheLastReleaseFreesTheObject) {
  const LoadedPlugin library;
  Plugin::IVelkBasedMIP* plugin = library.Create();
  plugin->AddRef();
  EXPECT_TRUE(FreedDuring([&] { EXPECT_FALSE(plugin->Release()); }).empty());
  EXPECT_EQ(FreedDuring([&] { EXPECT_TRUE(plugin->Release()); }), std::vector<void*>{plugin});
}

}  // namespace
