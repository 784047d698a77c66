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

// Implements AddRef and Release for `Interface` and adds the virtual
// destructor, which comes after every operation of the interface's table.
template <class Interface, int Version>
class CRefCountedImpl : public Interface, public Detail::CRefCountedBase<Version> {
 public:
  void AddRef() override { this->m_count.fetch_add(1, std::memory_order_relaxed); }

  bool Release() override {
    // Decide from the value the decrement returned: a second read of the
    // count would race with other threads' releases. acq_rel makes every
    // other thread's use of the object happen before the delete.
    if (this->m_count.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    delete this;
    return true;
  }

 protected:
  CRefCountedImpl() = default;
  virtual ~CRefCountedImpl() = default;
};

template <class Interface>
class CPluginImpl : public CRefCountedImpl<Interface, 1> {};

}  // namespace Plugin

#endif
