/*
 * Creates an unlinked temporary file, reads it back in pieces into an output buffer, and closes it
 * on destruction.
 */
#include "tools/levelview/output/spill_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Levelview {

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpillFile::Open(std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  const std::string pattern =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/levelview-report-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkostemp replaces the X's in place, so it needs a writable buffer ending in a null.
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
    return false;
  }
  ::unlink(name.data());
  return true;
}

bool SpillFile::CopyTo(OutputBuffer& out) const {
  constexpr std::size_t kPiece = std::size_t{256} * 1024;
  off_t offset = 0;
  for (;;) {
    char* room = out.Reserve(kPiece);
    // Reading at an explicit offset leaves the descriptor's own position alone, so later writes
    // are not displaced. Nothing is committed on an interrupted read, which is simply repeated.
    const ssize_t count = ::pread(fd_, room, kPiece, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    out.Commit(room + count);
    out.EndRecord();
    offset += count;
  }
}

}  // namespace Levelview
