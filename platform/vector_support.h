#ifndef TOLVAREN_PLATFORM_VECTOR_SUPPORT_H
#define TOLVAREN_PLATFORM_VECTOR_SUPPORT_H

// 16-byte vector instructions (SSE2): every x86-64 processor has them, and
// 32-bit x86 code may be built for them (-msse2, /arch:SSE2).
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TOLVAREN_HAVE_SSE2 1
#endif

// Byte scans over a whole file use 32-byte vector instructions (AVX2) where
// the processor has them, and are compiled for them only where the compiler
// can target them function by function (and SSE2 is there for the rest).
#if defined(__GNUC__) && defined(TOLVAREN_HAVE_SSE2) && (defined(__x86_64__) || defined(__i386__))
#define TOLVAREN_HAVE_AVX2_CODE 1
#define TOLVAREN_AVX2_FUNCTION __attribute__((target("avx2")))
#endif

namespace Platform {

// True when this processor runs AVX2 instructions and code for them was
// compiled in.
bool HasAvx2();

}  // namespace Platform

#endif
