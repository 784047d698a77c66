// Conversions between the tool's UTF-8 and the plug-in's UTF-16 texts: the
// host helper header's, which refuse a path that is not UTF-8 and turn an
// unpaired surrogate into U+FFFD.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_UTF16_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_UTF16_TEXT_H

#include "plugin/tolvaren_host.h"

namespace Levelview {

using TolvarenHost::Utf16ToUtf8;
using TolvarenHost::Utf8ToUtf16;

}  // namespace Levelview

#endif
