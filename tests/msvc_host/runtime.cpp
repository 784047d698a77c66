// What Microsoft's C runtime would otherwise give the test host: the
// symbols the compiler's code refers to. The host allocates no memory of its
// own, so it has no operator new, and operator delete is never reached (the
// plug-in's slot 19 frees the object with the plug-in's own allocator).
#include "tests/msvc_host/win32.h"

extern "C" {

// Marks a program that uses floating point; the runtime's loader reads it.
int _fltused = 0;

// A call of a pure virtual function: the host's own objects implement them
// all, so this means a broken table.
int __cdecl _purecall() { ExitProcess(90); }

void* __cdecl memset(void* destination, int value, SIZE_T size) {
  auto* bytes = static_cast<volatile unsigned char*>(destination);
  for (SIZE_T i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value);
  return destination;
}

void* __cdecl memcpy(void* destination, const void* source, SIZE_T size) {
  auto* to = static_cast<volatile unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (SIZE_T i = 0; i < size; ++i) to[i] = from[i];
  return destination;
}

}  // extern "C"

void operator delete(void* /*memory*/) noexcept { ExitProcess(91); }
void operator delete(void* /*memory*/, SIZE_T /*size*/) noexcept { ExitProcess(91); }
