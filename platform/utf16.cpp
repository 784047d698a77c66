#include "platform/utf16.h"

#include <utility>

#include "plugin/tolvaren_host.h"

namespace Platform {

bool Utf16ToUtf8(const char16_t* text, std::string& out) {
  // The conversion hosts use too, in its strict form: a path with an
  // unpaired surrogate names no file.
  std::optional<std::string> utf8 = TolvarenHost::Utf16ToUtf8Strict(text);
  if (!utf8) return false;
  out = std::move(*utf8);
  return true;
}

}  // namespace Platform
