// Measures as a surveyor reads them: metres with four decimals, millimetres
// with one, a decimal point whatever the process's locale.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_MEASURE_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_MEASURE_TEXT_H

#include <string>

namespace Levelview {

// `value` with `decimals` digits after the point: DecimalText(2.5, 2) is
// "2.50"; "-0.00" stays as it is.
std::string DecimalText(double value, int decimals);

// "101.9480", "-0.0013"; "0.0000" for a value that rounds to zero.
std::string MetresText(double metres);

// `metres` in millimetres: "12.5", "-1.3"; "0.0" for a value that rounds to zero.
std::string MillimetresText(double metres);

}  // namespace Levelview

#endif
