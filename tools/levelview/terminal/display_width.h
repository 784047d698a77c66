// How many cells of a terminal a UTF-8 text takes: East Asian wide and
// fullwidth characters take two, combining marks none, everything else one.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_DISPLAY_WIDTH_H
#define TOLVAREN_TOOLS_LEVELVIEW_DISPLAY_WIDTH_H

#include <cstddef>
#include <string_view>

namespace Levelview {

// Cells of one code point.
int CodePointWidth(char32_t c);

// Cells of a UTF-8 text; a byte that starts no valid sequence takes one.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace Levelview

#endif
