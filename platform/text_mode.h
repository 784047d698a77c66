// Text-mode reading of a file: the first 0x1A (Ctrl-Z) ends the data, each
// CR LF pair reads as a single LF, a CR not followed by LF stays, and every
// other byte is kept as it is. The import applies these rules to the bytes
// in place, with the first two functions; ApplyTextMode makes the text.
#ifndef TOLVAREN_PLATFORM_TEXT_MODE_H
#define TOLVAREN_PLATFORM_TEXT_MODE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// The bytes that text mode reads: those before the first Ctrl-Z.
std::string_view TextModeBytes(std::string_view bytes);

// How many CR LF pairs `bytes` holds; each one reads as a single LF.
std::size_t CountCrLfPairs(std::string_view bytes);

// The text of the whole file whose bytes are `bytes`, in place.
void ApplyTextMode(std::string& bytes);

}  // namespace Platform

#endif
