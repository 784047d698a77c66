/*
 * Collects a file's first line in blocks until a line feed, the end of the file, an error or the
 * size limit.
 */
#include "tools/levelview/input/first_line.h"

#include <cerrno>
#include <cstring>

#include "tools/levelview/input/read_descriptor.h"

namespace Levelview {

int ReadFirstLine(const std::string& path, std::string& line) {
  constexpr std::size_t kLimit = std::size_t{64} * 1024;
  line.clear();
  const int fd = OpenForReading(path, false);
  if (fd < 0) return errno;
  int error = 0;
  char buffer[4096];
  while (line.size() < kLimit) {
    const long got = ReadDescriptor(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved before the descriptor is closed, which may change errno; the bytes read so far stay
      // in the line.
      error = errno;
      break;
    }
    if (got == 0) break;
    const auto* lf = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(got)));
    line.append(buffer, lf != nullptr ? static_cast<std::size_t>(lf - buffer) : static_cast<std::size_t>(got));
    if (lf != nullptr) break;
  }
  CloseDescriptor(fd);
  // Short reads can overshoot: 65,535 bytes plus a block of 4,096 give 69,631, cut to 65,536.
  if (line.size() > kLimit) line.resize(kLimit);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return error;
}

}  // namespace Levelview
