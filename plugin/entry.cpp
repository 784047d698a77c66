// The library's entry points: the factory, and on Windows the DLL entry.
#include "plugin/import_plugin.h"

TOLVAREN_EXPORT Plugin::IVelkBasedMIP* CreatePluginVelk() { return CImportPluginImpl::Create(); }

#if defined(_WIN32)
#include <windows.h>

// The plug-in has no state of its own to set up or tear down, so every
// notification succeeds and nothing else happens (the C runtime has already
// initialised itself when this runs).
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
#endif
