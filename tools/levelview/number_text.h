// Doubles as text: the shortest digits that read back as the same double,
// whatever the process's locale.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_NUMBER_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_NUMBER_TEXT_H

#include <string>

namespace Levelview {

// "1.5", "-0", "1e+21"; a value that is not a finite number gives "NaN",
// "Infinity" or "-Infinity".
std::string NumberText(double value);

}  // namespace Levelview

#endif
