/*
 * Hands each call straight to its POSIX counterpart, so errno and counts smaller than `room` reach
 * the caller unchanged.
 */
#include <fcntl.h>
#include <unistd.h>

#include "tools/levelview/input/read_descriptor.h"

namespace Levelview {

int OpenForReading(const std::string& path, bool nonBlocking) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
}

long ReadDescriptor(int fd, char* out, std::size_t room) { return static_cast<long>(::read(fd, out, room)); }

void CloseDescriptor(int fd) { ::close(fd); }

}  // namespace Levelview
