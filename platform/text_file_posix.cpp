#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text_file.h"
#include "platform/utf16.h"

namespace Platform {

TextFile::TextFile(LevelFilePath path) : fd_(-1) {
  std::string utf8;
  if (!Utf16ToUtf8(path, utf8)) return;
  // O_NONBLOCK: opening a FIFO without a writer (or a device) must not
  // keep the host's thread waiting. Only a regular file is read: a FIFO,
  // socket or device such as /dev/zero may never end.
  const int fd = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::IsOpen() const { return fd_ >= 0; }

bool TextFile::ReadAll(TextBuffer& bytes) {
  struct stat info {};
  std::size_t capacity = std::size_t{64} * 1024;
  if (::fstat(fd_, &info) == 0 && info.st_size > 0) {
    // One byte more than the size lets the read that finds the end succeed
    // without growing the buffer.
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  bytes.Reserve(capacity);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.capacity()) bytes.Reserve(bytes.capacity() * 2);
    const ssize_t got = ::read(fd_, bytes.data() + filled, bytes.capacity() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
    bytes.Resize(filled);
  }
  return true;
}

}  // namespace Platform
