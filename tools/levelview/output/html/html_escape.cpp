#include "tools/levelview/output/html/html_escape.h"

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

// 1 for the bytes that are not themselves.
constexpr std::array<unsigned char, 256> MakeEscapedBytes() {
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = kReplacements[c].empty() ? 0 : 1;
  return table;
}

constexpr std::array<unsigned char, 256> kEscapedBytes = MakeEscapedBytes();

}  // namespace

char* WriteHtmlEscaped(char* out, std::string_view utf8) {
  // Most texts have nothing to escape: they are copied byte by byte until
  // a byte that is not itself, if any.
  std::size_t i = 0;
  for (; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (kEscapedBytes[c] != 0) break;
    out[i] = utf8[i];
  }
  out += i;
  for (; i < utf8.size(); ++i) {
    const std::string_view replacement = kReplacements[static_cast<unsigned char>(utf8[i])];
    if (replacement.empty()) {
      *out++ = utf8[i];
    } else {
      std::memcpy(out, replacement.data(), replacement.size());
      out += replacement.size();
    }
  }
  return out;
}

}  // namespace Levelview
