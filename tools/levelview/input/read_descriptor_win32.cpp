// Descriptors of the C runtime, opened by the UTF-16 path.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "plugin/tolvaren_host.h"
#include "tools/levelview/input/read_descriptor.h"

namespace Levelview {

int OpenForReading(const std::string& path, bool /*nonBlocking*/) {
  const std::optional<std::wstring> wide = TolvarenHost::PluginPathFromUtf8(path);
  if (!wide) {
    // A path that does not convert never reaches _wopen, so errno is set here to keep the promise
    // of -1 with errno.
    errno = EILSEQ;
    return -1;
  }
  return ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long ReadDescriptor(int fd, char* out, std::size_t room) {
  // _read returns an int, so a larger room is cut to INT_MAX.
  const auto most = static_cast<unsigned>(room < INT_MAX ? room : INT_MAX);
  return ::_read(fd, out, most);
}

void CloseDescriptor(int fd) { ::_close(fd); }

}  // namespace Levelview
