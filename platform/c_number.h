#ifndef TOLVAREN_PLATFORM_C_NUMBER_H
#define TOLVAREN_PLATFORM_C_NUMBER_H

namespace Platform {

// strtod in the "C" locale, whatever locale the host process has set: the
// decimal point is '.', and the blanks skipped are tab, LF, VT, FF, CR and
// space. Never sets errno for the caller to inspect.
double StrtodC(const char* text);

}  // namespace Platform

#endif
