// Automation strings (BSTR) on platforms that do not provide them.
//
// The plug-in allocates the texts it returns with AllocateAutomationString,
// a direct call inside the library: a host (or any library it loaded) that
// exports a SysAllocString of its own must not capture the plug-in's
// allocations, since the host frees them with the plug-in's SysFreeString.
#ifndef TOLVAREN_PLATFORM_AUTOMATION_STRING_H
#define TOLVAREN_PLATFORM_AUTOMATION_STRING_H

#include "plugin/tolvaren.h"

namespace Platform {

// A copy of the NUL-terminated text; null for a null text or when memory
// runs out. Freed with FreeAutomationString (the exported SysFreeString).
BSTR AllocateAutomationString(const OLECHAR* text);
void FreeAutomationString(BSTR text);
std::uint32_t AutomationStringLength(BSTR text);

}  // namespace Platform

#endif
