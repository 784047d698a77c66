// The first line of a file, which a host hands to CanImport.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_FIRST_LINE_H
#define TOLVAREN_TOOLS_LEVELVIEW_FIRST_LINE_H

#include <string>

namespace Levelview {

// Reads the bytes before the file's first line feed, without a carriage
// return just before it; at most 64 KiB, which is far more than the tag
// check looks at. Returns 0, or the errno of the failed open or read.
int ReadFirstLine(const std::string& path, std::string& line);

}  // namespace Levelview

#endif
