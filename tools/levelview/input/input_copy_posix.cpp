// The copy on POSIX systems: a file unlinked as soon as it is made, read
// back through /proc/self/fd; a poll that Ctrl-C ends waits for the input.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/levelview/input/input_copy.h"

namespace Levelview {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// A new file that no folder names: made, then unlinked at once; it lives
// as long as its descriptor.
int AnonymousFile(std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/levelview-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot make a temporary copy in " + pattern.substr(0, pattern.rfind('/')) + ": " + Reason(errno);
    return -1;
  }
  ::unlink(name.data());
  return fd;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(fd, data, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

InputCopy::~InputCopy() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputCopy::Copy(const std::string& path, const InterruptWatch& interrupt, const FirstLineCheck& check,
                     ProgressBar& progress, std::string& error) {
  constexpr std::size_t kFirstLineMost = std::size_t{64} * 1024;
  const bool standardInput = path == "-";
  const int in = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = "cannot read: " + Reason(errno);
    return false;
  }
  fd_ = AnonymousFile(error);
  bool copied = fd_ >= 0;
  std::vector<char> buffer(std::size_t{1} << 20);
  // The first line as it comes, until it is checked.
  std::string firstLine;
  bool checked = false;
  std::uint64_t total = 0;
  while (copied) {
    // poll is never restarted after a signal, so Ctrl-C ends a wait for
    // input that may never come.
    pollfd ready{in, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
      error = "cannot read: " + Reason(errno);
      copied = false;
      break;
    }
    if (interrupt.Requested()) {
      error = "reading cancelled (Ctrl-C)";
      copied = false;
      break;
    }
    // Until the first line is checked, no more than it is read.
    const std::size_t want = checked ? buffer.size() : kFirstLineMost - firstLine.size();
    const ssize_t count = ::read(in, buffer.data(), want);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      error = "cannot read: " + Reason(errno);
      copied = false;
      break;
    }
    if (!WriteAll(fd_, buffer.data(), static_cast<std::size_t>(count))) {
      error = "cannot write the temporary copy: " + Reason(errno);
      copied = false;
      break;
    }
    total += static_cast<std::uint64_t>(count);
    progress.ShowCopied(total);
    if (!checked) {
      const auto* lf = static_cast<const char*>(std::memchr(buffer.data(), '\n', static_cast<std::size_t>(count)));
      firstLine.append(buffer.data(),
                       lf != nullptr ? static_cast<std::size_t>(lf - buffer.data()) : static_cast<std::size_t>(count));
      if (lf != nullptr || firstLine.size() >= kFirstLineMost) {
        checked = true;
        copied = CheckFirstLine(firstLine, check, error);
      }
    }
  }
  // A first line that is the whole input.
  if (copied && !checked) copied = CheckFirstLine(firstLine, check, error);
  if (!standardInput) ::close(in);
  if (copied) path_ = "/proc/self/fd/" + std::to_string(fd_);
  return copied;
}

}  // namespace Levelview
