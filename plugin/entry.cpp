// The library's entry points: the factory, and on Windows the DLL entry.
#include "plugin/import_plugin.h"

TOLVAREN_EXPORT Plugin::IVelkBasedMIP* CreatePluginVelk() { return CImportPluginImpl::Create(); }
