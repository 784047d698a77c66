#include "tools/levelview/output/html/html_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "tools/levelview/output/measure_text.h"

namespace Levelview {
namespace {

// Writes MillimetresText(metres) for the values WriteFixedText takes;
// returns null, writing nothing, for the others.
char* WriteMillimetres(char* out, double metres) {
  char* end = WriteFixedText(out, metres * 1000.0, 1);
  if (end == nullptr) return nullptr;
  // A value that rounds to zero loses its sign.
  if (end - out == 4 && std::memcmp(out, "-0.0", 4) == 0) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  return end;
}

// Writes a measure's text from measure_text.h, which is never longer than
// kMeasureTextMost less the room of a plus.
char* PutMeasureText(char* at, const std::string& text) {
  return PutPiece(at, Markup{std::string_view(text).substr(0, kMeasureTextMost - 1)});
}

}  // namespace

char* PutDecimalText(char* at, Decimal decimal) {
  return PutMeasureText(at, DecimalText(decimal.value, decimal.decimals));
}

char* PutMetresText(char* at, Metres metres) { return PutMeasureText(at, MetresText(metres.metres)); }

char* PutPiece(char* at, Millimetres millimetres) {
  if (char* end = WriteMillimetres(at, millimetres.metres)) return end;
  return PutMeasureText(at, MillimetresText(millimetres.metres));
}

char* PutPiece(char* at, SignedMillimetres millimetres) {
  if (char* end = WriteMillimetres(at + 1, millimetres.metres)) {
    if (at[1] == '-' || (end - at == 4 && std::memcmp(at + 1, "0.0", 3) == 0)) {
      std::memmove(at, at + 1, static_cast<std::size_t>(end - at - 1));
      return end - 1;
    }
    at[0] = '+';
    return end;
  }
  const std::string text = MillimetresText(millimetres.metres);
  if (text.front() != '-' && text != "0.0") *at++ = '+';
  return PutMeasureText(at, text);
}

void HtmlOutput::MoreRoom(std::size_t count) {
  Commit();
  const std::size_t room = std::max(count, kRoom);
  at_ = out_.Reserve(room);
  end_ = at_ + room;
}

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

std::string HtmlEscaped(std::string_view utf8) {
  std::string text(utf8.size() * kHtmlEscapedMostPerByte, '\0');
  text.resize(static_cast<std::size_t>(WriteHtmlEscaped(text.data(), utf8) - text.data()));
  return text;
}

}  // namespace Levelview
