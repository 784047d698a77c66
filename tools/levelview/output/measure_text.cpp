/*
 * Formats through WriteFixedText, falls back to std::to_chars for what that refuses, and for
 * metres and millimetres drops the sign of a rounded zero.
 */
#include "tools/levelview/output/measure_text.h"

#include <charconv>

#include "tools/levelview/output/number_text.h"

namespace Levelview {
namespace {

// A value that rounds to zero is shown without its sign.
std::string FixedText(double value, int decimals) {
  std::string out = DecimalText(value, decimals);
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace

std::string DecimalText(double value, int decimals) {
  // The largest double has 309 digits before the point, so with sign and point 89 decimals still
  // fit; a longer text gives "?".
  char text[400];
  if (char* end = WriteFixedText(text, value, decimals)) return std::string(text, end);
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "?";
  return std::string(text, result.ptr);
}

std::string MetresText(double metres) { return FixedText(metres, 4); }

std::string MillimetresText(double metres) { return FixedText(metres * 1000.0, 1); }

}  // namespace Levelview
