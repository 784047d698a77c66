// Numbers with one decimal, the SVG profile's coordinates, by a shorter
// road than WriteFixedText for the values a picture holds.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_TENTHS_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_TENTHS_TEXT_H

namespace Levelview {

// The values WriteTenthsText takes lie from 0 up to this, not included.
constexpr double kTenthsLimit = 1e5;

// Writes `value` with one decimal to the same bytes as
// WriteFixedText(out, value, 1) ("12.3", "0.0"), for a value from +0 up to
// kTenthsLimit; returns null, writing nothing, for any other value (a
// negative zero, a number that is not finite). `out` has room for 8
// characters.
char* WriteTenthsText(char* out, double value);

}  // namespace Levelview

#endif
