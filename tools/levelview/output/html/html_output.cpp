#include "tools/levelview/output/html/html_output.h"

#include <algorithm>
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

}  // namespace Levelview
