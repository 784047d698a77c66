// Reference counting for the plug-in object.
#ifndef TOLVAREN_PLUGIN_REF_COUNTED_H
#define TOLVAREN_PLUGIN_REF_COUNTED_H

#include <atomic>
#include <cstdint>

#include "plugin/tolvaren.h"

namespace Plugin {
namespace Detail {

// Holds the count; not polymorphic, so it adds no table of its own.
template <int Version>
class CRefCountedBase {
 protected:
  std::atomic<std::int32_t> m_count{0};
};

}  // namespace Detail

// Implements AddRef and Release for `Interface`. The last Release destroys
// the object through the interface's DeleteThis, which the most-derived
// class implements (it alone knows the object's type and size).
template <class Interface, int Version>
class CRefCountedImpl : public Interface, public Detail::CRefCountedBase<Version> {
 public:
  void AddRef() override { this->m_count.fetch_add(1, std::memory_order_relaxed); }

  bool Release() override {
    // Decide from the value the decrement returned: a second read of the
    // count would race with other threads' releases. acq_rel makes every
    // other thread's use of the object happen before the delete.
    if (this->m_count.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    this->DeleteThis(kFreeMemory);
    return true;
  }

 protected:
  // Bit 0 of DeleteThis's flags: free the object's memory too.
  static constexpr std::uint32_t kFreeMemory = 1;

  CRefCountedImpl() = default;
  // Not virtual: the table holds no destructor, DeleteThis destroys.
  ~CRefCountedImpl() = default;
};

template <class Interface>
class CPluginImpl : public CRefCountedImpl<Interface, 1> {};

}  // namespace Plugin

#endif
