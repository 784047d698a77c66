/*
 * Escapes text for HTML through a 256-entry table built at compile time. An empty entry means that
 * the byte is copied, so the bytes of multi-byte UTF-8 characters pass unchanged.
 */
#include "tools/levelview/html_escape.h"

#include <array>
#include <cstring>

namespace Levelview {
namespace {

// What each byte becomes when it is not itself: empty for most.
using Replacements = std::array<std::string_view, 256>;

constexpr Replacements MakeReplacements() {
  Replacements table{};
  for (std::size_t c = 0; c < 0x20; ++c) table[c] = "\xEF\xBF\xBD";
  table['\t'] = {};
  table['\n'] = {};
  table[0x7f] = "\xEF\xBF\xBD";
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['>'] = "&gt;";
  table['"'] = "&quot;";
  table['\''] = "&#39;";
  return table;
}

constexpr Replacements kReplacements = MakeReplacements();

}  // namespace

char* WriteHtmlEscaped(char* out, std::string_view utf8) {
  for (const char c : utf8) {
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    const std::string_view replacement = kReplacements[static_cast<unsigned char>(c)];
    if (replacement.empty()) {
      *out++ = c;
    } else {
      // The caller provides the room: one byte can grow to six, as a double quote does.
      std::memcpy(out, replacement.data(), replacement.size());
      out += replacement.size();
    }
  }
  return out;
}

}  // namespace Levelview
