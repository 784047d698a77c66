// Texts made safe for HTML and SVG: element content and quoted attribute
// values alike.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HTML_ESCAPE_H
#define TOLVAREN_TOOLS_LEVELVIEW_HTML_ESCAPE_H

#include <string>
#include <string_view>

namespace Levelview {

// `utf8` with &, <, >, " and ' written as character references, and control
// characters other than tab and line feed (which HTML does not allow) as
// U+FFFD.
std::string HtmlEscaped(std::string_view utf8);

}  // namespace Levelview

#endif
