#ifndef TOLVAREN_PLATFORM_TEXT_MODE_H
#define TOLVAREN_PLATFORM_TEXT_MODE_H

#include <string>

namespace Platform {

// Turns the bytes of a whole file into its text as text-mode reading
// delivers it: the first 0x1A (Ctrl-Z) ends the data, each CR LF pair
// becomes a single LF, a CR not followed by LF stays, and every other byte
// is kept as it is. Works in place.
void ApplyTextMode(std::string& bytes);

}  // namespace Platform

#endif
