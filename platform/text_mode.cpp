#include "platform/text_mode.h"

#include <cstring>

namespace Platform {

void ApplyTextMode(std::string& bytes) {
  if (const void* eof = std::memchr(bytes.data(), 0x1A, bytes.size())) {
    bytes.resize(static_cast<std::size_t>(static_cast<const char*>(eof) - bytes.data()));
  }

  // Compact in place: copy each run of bytes up to a CR that precedes an LF,
  // then drop that CR. memchr keeps the scan fast on long lines.
  char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* read = begin;
  char* write = begin;
  while (read < end) {
    const auto* cr = static_cast<const char*>(std::memchr(read, '\r', static_cast<std::size_t>(end - read)));
    const char* stop = cr ? cr : end;
    if (write != read) std::memmove(write, read, static_cast<std::size_t>(stop - read));
    write += stop - read;
    read = stop;
    if (cr == nullptr) break;
    if (cr + 1 < end && cr[1] == '\n') {
      read = cr + 1;  // keep the LF, drop the CR
    } else {
      *write++ = '\r';
      read = cr + 1;
    }
  }
  bytes.resize(static_cast<std::size_t>(write - begin));
}

}  // namespace Platform
