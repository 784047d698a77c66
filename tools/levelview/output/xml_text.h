// A text as it stands in an XML attribute value or element content: &, <,
// >, " and ' as entities; tab, line feed and carriage return as character
// references, so that an attribute keeps them; what XML 1.0 cannot hold (the
// other control characters, U+FFFE, U+FFFF) and bytes that are no UTF-8
// become U+FFFD.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_XML_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_XML_TEXT_H

#include <string>
#include <string_view>

namespace Levelview {

std::string XmlText(std::string_view utf8);

}  // namespace Levelview

#endif
