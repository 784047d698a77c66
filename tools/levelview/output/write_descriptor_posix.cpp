/*
 * Passes one write straight to POSIX write, short count or -1 included.
 */
#include <unistd.h>

#include "tools/levelview/output/write_descriptor.h"

namespace Levelview {

long WriteDescriptor(int fd, const char* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); }

}  // namespace Levelview
