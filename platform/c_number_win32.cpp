// On Windows the C runtime's conversions are no fixed reference: msvcrt's
// strtod and _strtod_l read neither hexadecimal nor INF and NAN, and follow
// the locale that the host process has set. The conversion built on
// std::from_chars gives the same doubles as elsewhere, in any process.
#include "platform/c_number.h"
#include "platform/c_number_from_chars.h"

namespace Platform {

double StrtodC(const char* text) { return StrtodFromChars(text); }

}  // namespace Platform
