// Conversions between the tool's UTF-8 and the plug-in's UTF-16 texts.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_UTF16_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_UTF16_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace Levelview {

// The UTF-16 form of a UTF-8 text, characters above U+FFFF as surrogate
// pairs; nothing when the text is not valid UTF-8 (overlong forms, encoded
// surrogates and values above U+10FFFF included), since such a path could
// not name the same file after the round trip.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// The UTF-8 form of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace Levelview

#endif
