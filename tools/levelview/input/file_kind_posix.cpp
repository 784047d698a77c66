// What a path names on POSIX systems, by stat's file type.
#include <sys/stat.h>
#include <unistd.h>

#include "tools/levelview/input/file_kind.h"

namespace Levelview {

FileKind KindOf(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a folder gives kFolder and a dangling link kUnknown.
  // Neither call opens the path, so a FIFO without a writer does not block here.
  const int result = path == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(path.c_str(), &status);
  if (result != 0) return FileKind::kUnknown;
  const mode_t mode = status.st_mode;
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kPipe;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

}  // namespace Levelview
