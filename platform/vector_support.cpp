/*
 * Asks the processor about AVX2 once, on the first call, and keeps the answer.
 */
#include "platform/vector_support.h"

namespace Platform {

bool HasAvx2() {
#if defined(TOLVAREN_HAVE_AVX2_CODE)
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  return hasAvx2;
#else
  return false;
#endif
}

}  // namespace Platform
