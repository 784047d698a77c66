/*
 * Puts a FileKind into words that fit into a message.
 */
#include "tools/levelview/input/file_kind.h"

namespace Levelview {

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::kRegular:
      return "a regular file";
    case FileKind::kFolder:
      return "a folder";
    case FileKind::kPipe:
      return "a pipe";
    case FileKind::kCharacterDevice:
      return "a character device";
    case FileKind::kBlockDevice:
      return "a block device";
    case FileKind::kSocket:
      return "a socket";
    // Both leave the switch for the shared text; without a default, compilers can warn when a new
    // kind is not handled.
    case FileKind::kUnknown:
    case FileKind::kOther:
      break;
  }
  return "not a file";
}

}  // namespace Levelview
