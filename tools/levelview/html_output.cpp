#include "tools/levelview/html_output.h"

#include <cmath>
#include <cstring>

#include "tools/levelview/html_escape.h"
#include "tools/levelview/measure_text.h"
#include "tools/levelview/number_text.h"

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

}  // namespace

HtmlOutput& HtmlOutput::operator<<(Escaped text) {
  out_.Commit(WriteHtmlEscaped(out_.Reserve(text.utf8.size() * kHtmlEscapedMostPerByte), text.utf8));
  return *this;
}

HtmlOutput& HtmlOutput::operator<<(Decimal decimal) {
  if (char* end = WriteFixedText(out_.Reserve(kNumberTextMax), decimal.value, decimal.decimals)) {
    out_.Commit(end);
  } else {
    out_.Append(DecimalText(decimal.value, decimal.decimals));
  }
  return *this;
}

HtmlOutput& HtmlOutput::operator<<(Metres metres) {
  // Below kFixedLimit, WriteMetresText writes what MetresText writes.
  if (std::fabs(metres.metres) < kFixedLimit) {
    out_.Commit(WriteMetresText(out_.Reserve(kNumberTextMax), metres.metres));
  } else {
    out_.Append(MetresText(metres.metres));
  }
  return *this;
}

HtmlOutput& HtmlOutput::operator<<(Millimetres millimetres) {
  if (char* end = WriteMillimetres(out_.Reserve(kNumberTextMax), millimetres.metres)) {
    out_.Commit(end);
  } else {
    out_.Append(MillimetresText(millimetres.metres));
  }
  return *this;
}

HtmlOutput& HtmlOutput::operator<<(SignedMillimetres millimetres) {
  char* const room = out_.Reserve(kNumberTextMax + 1);
  if (char* end = WriteMillimetres(room + 1, millimetres.metres)) {
    if (room[1] == '-' || (end - room == 4 && std::memcmp(room + 1, "0.0", 3) == 0)) {
      std::memmove(room, room + 1, static_cast<std::size_t>(end - room - 1));
      out_.Commit(end - 1);
    } else {
      room[0] = '+';
      out_.Commit(end);
    }
    return *this;
  }
  const std::string text = MillimetresText(millimetres.metres);
  if (text.front() != '-' && text != "0.0") out_.Append('+');
  out_.Append(text);
  return *this;
}

}  // namespace Levelview
