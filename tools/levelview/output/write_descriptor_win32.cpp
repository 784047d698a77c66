// A write through the C runtime, whose count is an unsigned int; the
// descriptor is in binary mode (standard_streams.h).
#include <io.h>

#include <climits>

#include "tools/levelview/output/write_descriptor.h"

namespace Levelview {

long WriteDescriptor(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

}  // namespace Levelview
