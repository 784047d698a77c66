/*
 * Fills one buffer with the file in a read loop, then hops from line feed to line feed with memchr
 * over the bytes that arrived.
 */
#include "bench/read_floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// perror prints errno, so call this directly after the failing call.
[[noreturn]] void Fail(const char* path) {
  std::perror(path);
  std::exit(1);
}

}  // namespace

std::size_t ReadAndCountLines(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) Fail(path);
  const auto size = static_cast<std::size_t>(info.st_size);
  // new char[] leaves the bytes uninitialised: the pages are first touched
  // by the read, as in any import.
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::read(fd, buffer.get() + filled, size - filled);
    // The file became shorter after fstat; filled, not size, bounds the count below.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(path);
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);

  std::size_t lines = 0;
  const char* position = buffer.get();
  const char* const end = position + filled;
  // A last line without a line feed is not counted: "a\nb" gives 1.
  while (const void* lf = std::memchr(position, '\n', static_cast<std::size_t>(end - position))) {
    ++lines;
    position = static_cast<const char*>(lf) + 1;
  }
  return lines;
}
