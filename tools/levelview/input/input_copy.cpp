/*
 * Sorts paths by kind into read in place, copied first or refused. Needed is true for devices and
 * sockets too, so Refusal must be asked before a copy starts.
 */
#include "tools/levelview/input/input_copy.h"

#include "tools/levelview/input/file_kind.h"

namespace Levelview {

std::string InputCopy::Refusal(const std::string& path) {
  const FileKind kind = KindOf(path);
  // A path that cannot be asked is left to the reading, which says why.
  if (kind == FileKind::kUnknown || kind == FileKind::kRegular || kind == FileKind::kFolder ||
      kind == FileKind::kPipe) {
    return {};
  }
  return std::string("not a regular file or a pipe but ") + KindName(kind) + ", which may never end: not read";
}

bool InputCopy::CheckFirstLine(std::string& line, const FirstLineCheck& check, std::string& error) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return check(line, error);
}

bool InputCopy::Needed(const std::string& path) {
  // Even when standard input is a redirected regular file, it is copied.
  if (path == "-") return true;
  const FileKind kind = KindOf(path);
  return kind != FileKind::kUnknown && kind != FileKind::kRegular && kind != FileKind::kFolder;
}

}  // namespace Levelview
