// What a path names, as far as reading it is concerned: a file that can be
// read in place, a folder, a pipe that can be read only once, or a device
// or socket that may never end.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_INPUT_FILE_KIND_H
#define TOLVAREN_TOOLS_LEVELVIEW_INPUT_FILE_KIND_H

#include <string>

namespace Levelview {

enum class FileKind {
  kUnknown,  // it cannot be asked (missing, no access): left to the reading
  kRegular,
  kFolder,
  kPipe,  // a pipe or FIFO
  kCharacterDevice,
  kBlockDevice,
  kSocket,
  kOther,
};

// What the UTF-8 `path` names; "-" is standard input.
FileKind KindOf(const std::string& path);

// "a character device" and the like, for messages.
const char* KindName(FileKind kind);

}  // namespace Levelview

#endif
