#ifndef TOLVAREN_PLATFORM_VECTOR_SUPPORT_H
#define TOLVAREN_PLATFORM_VECTOR_SUPPORT_H

// Byte scans over a whole file use 32-byte vector instructions (AVX2) where
// the processor has them, and are compiled for them only where the compiler
// can target them function by function.
#if defined(__GNUC__) && defined(__x86_64__)
#define TOLVAREN_HAVE_AVX2_CODE 1
#define TOLVAREN_AVX2_FUNCTION __attribute__((target("avx2")))
#endif

namespace Platform {

// True when this processor runs AVX2 instructions and code for them was
// compiled in.
bool HasAvx2();

}  // namespace Platform

#endif
