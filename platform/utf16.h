#ifndef TOLVAREN_PLATFORM_UTF16_H
#define TOLVAREN_PLATFORM_UTF16_H

#include <string>

namespace Platform {

// Converts a NUL-terminated UTF-16 text to UTF-8. Returns false, leaving `out`
// unspecified, when the text holds an unpaired surrogate.
bool Utf16ToUtf8(const char16_t* text, std::string& out);

}  // namespace Platform

#endif
