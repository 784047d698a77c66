#include "tools/levelview/output/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace Levelview {
namespace {

char* Copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

char* WriteIntegerText(char* out, std::int64_t value) { return std::to_chars(out, out + 20, value).ptr; }

char* WriteNumberText(char* out, double value) {
  if (std::isnan(value)) return Copy(out, "NaN");
  if (std::isinf(value)) return Copy(out, value < 0 ? "-Infinity" : "Infinity");
  // to_chars without a format or precision gives the shortest round-trip
  // form and takes no locale.
  return std::to_chars(out, out + kNumberTextMax, value).ptr;
}

std::string NumberText(double value) {
  char text[kNumberTextMax];
  return std::string(text, WriteNumberText(text, value));
}

char* WriteFixedText(char* out, double value, int decimals) {
  if (decimals < 0 || decimals > kFixedMostDecimals || !(std::fabs(value) < kFixedLimit)) return nullptr;
  return std::to_chars(out, out + kNumberTextMax, value, std::chars_format::fixed, decimals).ptr;
}

char* WriteMetresText(char* out, double metres) {
  if (!(std::fabs(metres) < kFixedLimit)) return WriteNumberText(out, metres);
  char* end = WriteFixedText(out, metres, kFixedMostDecimals);
  // A value that rounds to zero loses its sign.
  constexpr std::string_view kNegativeZero = "-0.0000";
  if (std::string_view(out, static_cast<std::size_t>(end - out)) == kNegativeZero) {
    return Copy(out, kNegativeZero.substr(1));
  }
  return end;
}

}  // namespace Levelview
