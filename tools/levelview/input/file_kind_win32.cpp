// What a path names on Windows: a folder by its attributes, anything else
// by the type of the handle it opens as (a disk file, a pipe, or a
// character device such as CON, NUL or a serial port).
#include <windows.h>

#include <optional>

#include "plugin/tolvaren_host.h"
#include "tools/levelview/input/file_kind.h"

namespace Levelview {
namespace {

FileKind KindOfHandle(HANDLE handle) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return FileKind::kRegular;
    case FILE_TYPE_PIPE:
      return FileKind::kPipe;
    case FILE_TYPE_CHAR:
      return FileKind::kCharacterDevice;
    default:
      return FileKind::kUnknown;
  }
}

}  // namespace

FileKind KindOf(const std::string& path) {
  if (path == "-") return KindOfHandle(::GetStdHandle(STD_INPUT_HANDLE));
  const std::optional<std::wstring> wide = TolvarenHost::PluginPathFromUtf8(path);
  if (!wide) return FileKind::kUnknown;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::kFolder;
  // No access asked for: the type is known without reading, and opening a
  // device this way has no effect on it.
  const HANDLE handle = ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileKind::kUnknown;
  const FileKind kind = KindOfHandle(handle);
  ::CloseHandle(handle);
  return kind;
}

}  // namespace Levelview
