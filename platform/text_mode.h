// Text-mode reading of a file: the first 0x1A (Ctrl-Z) ends the data, each
// CR LF pair reads as a single LF, a CR not followed by LF stays, and every
// other byte is kept as it is. The import applies these rules to the bytes
// in place, measured with MeasureText.
#ifndef TOLVAREN_PLATFORM_TEXT_MODE_H
#define TOLVAREN_PLATFORM_TEXT_MODE_H

#include <cstddef>
#include <string_view>

namespace Platform {

// The text that the import reads from a file's bytes, measured in one pass.
// It ends at the first Ctrl-Z, where text mode ends the data, or at the
// first NUL before that, where the import stops reading (text mode keeps
// NULs, so the first NUL of the text is the first of the bytes).
struct TextExtent {
  std::size_t size;       // how many of the bytes it takes
  std::size_t crLfPairs;  // CR LF pairs among them, each read as one LF
};
TextExtent MeasureText(std::string_view bytes);
// The same with or without 32-byte vectors (AVX2): the tests check both. The
// processor must have AVX2 when `useAvx2` is true (HasAvx2).
TextExtent MeasureText(std::string_view bytes, bool useAvx2);

}  // namespace Platform

#endif
