// One write to a descriptor: standard output's, which stays open.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_WRITE_DESCRIPTOR_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_WRITE_DESCRIPTOR_H

#include <cstddef>

namespace Levelview {

// Writes up to `size` bytes: the count written, or -1 with errno set.
long WriteDescriptor(int fd, const char* data, std::size_t size);

}  // namespace Levelview

#endif
