#include "tools/levelview/number_text.h"

#include <charconv>
#include <cmath>

namespace Levelview {

std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // to_chars without a format or precision gives the shortest round-trip
  // form and takes no locale.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace Levelview
