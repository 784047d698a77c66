// Doubles as text: the shortest digits that read back as the same double,
// whatever the process's locale.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_NUMBER_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Levelview {

// Room that WriteNumberText may write into; the text itself is at most 24
// characters long.
constexpr std::size_t kNumberTextMax = 48;

// Writes "1.5", "-0", "1e+21"; a value that is not a finite number gives
// "NaN", "Infinity" or "-Infinity". Returns the end of what it wrote; `out`
// has room for kNumberTextMax characters.
char* WriteNumberText(char* out, double value);

// Writes an integer in decimal ("-12"); room for 20 characters.
char* WriteIntegerText(char* out, std::int64_t value);

// The same as a string.
std::string NumberText(double value);

// What WriteFixedText takes: values below 1e15, up to four decimals.
constexpr double kFixedLimit = 1e15;
constexpr int kFixedMostDecimals = 4;

// Writes `value` with `decimals` digits after the point, as the fixed form
// of to_chars writes it ("2.50", "-0.00"): rounded to the nearest, a tie
// to the even digit. Returns the end; `out` has room for kNumberTextMax
// characters. Returns null, writing nothing, for a value that is not a
// finite number below kFixedLimit or decimals outside 0 to
// kFixedMostDecimals.
char* WriteFixedText(char* out, double value, int decimals);

// Writes metres as a surveyor reads them, with four decimals ("102.6873",
// "-0.0013"; "0.0000" for a value that rounds to zero); values of 1e15 or
// more and those that are not finite numbers as WriteNumberText writes
// them. Returns the end; `out` has room for kNumberTextMax characters.
char* WriteMetresText(char* out, double metres);

}  // namespace Levelview

#endif
