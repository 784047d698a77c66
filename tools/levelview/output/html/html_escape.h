// Texts made safe for HTML and SVG: element content and quoted attribute
// values alike.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HTML_ESCAPE_H
#define TOLVAREN_TOOLS_LEVELVIEW_HTML_ESCAPE_H

#include <cstddef>
#include <string_view>

namespace Levelview {

// The most bytes one byte of text becomes ("&quot;").
constexpr std::size_t kHtmlEscapedMostPerByte = 6;

// Writes `utf8` with &, <, >, " and ' as character references, and control
// characters other than tab and line feed (which HTML does not allow) as
// U+FFFD. Returns the end of what it wrote; `out` has room for
// kHtmlEscapedMostPerByte bytes per byte of `utf8`.
char* WriteHtmlEscaped(char* out, std::string_view utf8);

}  // namespace Levelview

#endif
