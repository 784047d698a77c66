// Files read by descriptor, the way levelview's own reading (the first
// line, the raw lines) opens them: by the UTF-8 path, as bytes, never
// inherited by another program. On Windows the path is opened as UTF-16,
// in binary mode.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_INPUT_READ_DESCRIPTOR_H
#define TOLVAREN_TOOLS_LEVELVIEW_INPUT_READ_DESCRIPTOR_H

#include <cstddef>
#include <string>

namespace Levelview {

// A descriptor of the file at `path`, or -1 with errno set. `nonBlocking`:
// opening and reading never wait (POSIX only; a Windows file never does).
int OpenForReading(const std::string& path, bool nonBlocking);

// Reads up to `room` bytes: the count, 0 at the end, -1 with errno set.
long ReadDescriptor(int fd, char* out, std::size_t room);

void CloseDescriptor(int fd);

}  // namespace Levelview

#endif
