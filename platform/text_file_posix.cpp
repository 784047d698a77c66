#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text_file.h"
#include "platform/text_mode.h"
#include "platform/utf16.h"

namespace Platform {

TextFile::TextFile(LevelFilePath path) : fd_(-1) {
  std::string utf8;
  if (!Utf16ToUtf8(path, utf8)) return;
  const int fd = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::IsOpen() const { return fd_ >= 0; }

bool TextFile::ReadAll(TextBuffer& text) {
  // Each piece is read into the buffer a little after the text so far and
  // translated to text-mode right there, while it is in the cache.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  constexpr std::size_t kGap = TextModeTranslator::kGap;
  struct stat info {};
  std::size_t capacity = 64 * 1024;
  if (::fstat(fd_, &info) == 0 && info.st_size > 0) {
    // One byte more than the size lets the read that finds the end succeed
    // without growing the buffer.
    capacity = static_cast<std::size_t>(info.st_size) + kGap + 1;
  }
  text.Reserve(capacity);
  TextModeTranslator translator;
  std::size_t length = 0;
  for (;;) {
    if (text.capacity() - length <= kGap) text.Reserve(text.capacity() * 2);
    const std::size_t room = text.capacity() - length - kGap;
    char* const piece = text.data() + length + kGap;
    const ssize_t got = ::read(fd_, piece, room < kPiece ? room : kPiece);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    length += translator.Translate(piece, static_cast<std::size_t>(got), text.data() + length);
    text.Resize(length);
  }
  length += translator.Finish(text.data() + length);
  text.Resize(length);
  return true;
}

}  // namespace Platform
