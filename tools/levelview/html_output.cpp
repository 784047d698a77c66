/*
 * Holds HtmlOutput's less common paths: taking more room and writing millimetres. The millimetre
 * operators make room first, write at at_ and move it only on success; on null they append the
 * text made as a string instead.
 */
#include "tools/levelview/html_output.h"

#include <algorithm>
#include <cstring>

#include "tools/levelview/html_escape.h"
#include "tools/levelview/measure_text.h"
#include "tools/levelview/number_text.h"

namespace Levelview {
namespace {

// Writes MillimetresText(metres) for the values WriteFixedText takes;
// returns null, writing nothing, for the others.
char* WriteMillimetres(char* out, double metres) {
  // Metres to millimetres with one decimal: 0.0021 gives "2.1".
  char* end = WriteFixedText(out, metres * 1000.0, 1);
  if (end == nullptr) return nullptr;
  // A value that rounds to zero loses its sign.
  if (end - out == 4 && std::memcmp(out, "-0.0", 4) == 0) {
    // For example, -0.00002 m is -0.02 mm, written "-0.0" and turned into "0.0".
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  return end;
}

}  // namespace

void HtmlOutput::MoreRoom(std::size_t count) {
  Commit();
  const std::size_t room = std::max(count, kRoom);
  at_ = out_.Reserve(room);
  end_ = at_ + room;
}

HtmlOutput& HtmlOutput::AppendDecimalText(Decimal decimal) {
  return AppendText(DecimalText(decimal.value, decimal.decimals));
}

HtmlOutput& HtmlOutput::AppendMetresText(Metres metres) { return AppendText(MetresText(metres.metres)); }

HtmlOutput& HtmlOutput::operator<<(Millimetres millimetres) {
  Room(kNumberTextMax);
  if (char* end = WriteMillimetres(at_, millimetres.metres)) {
    at_ = end;
    return *this;
  }
  return AppendText(MillimetresText(millimetres.metres));
}

HtmlOutput& HtmlOutput::operator<<(SignedMillimetres millimetres) {
  Room(kNumberTextMax + 1);
  // Written one byte in, which leaves a place for the plus. A negative value or "0.0" needs none
  // and is moved back over that place; 2.1 becomes "+2.1".
  if (char* end = WriteMillimetres(at_ + 1, millimetres.metres)) {
    if (at_[1] == '-' || (end - at_ == 4 && std::memcmp(at_ + 1, "0.0", 3) == 0)) {
      std::memmove(at_, at_ + 1, static_cast<std::size_t>(end - at_ - 1));
      at_ = end - 1;
    } else {
      at_[0] = '+';
      at_ = end;
    }
    return *this;
  }
  const std::string text = MillimetresText(millimetres.metres);
  if (text.front() != '-' && text != "0.0") *this << "+";
  return AppendText(text);
}

}  // namespace Levelview
