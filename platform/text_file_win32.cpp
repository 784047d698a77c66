// The level file on Windows: opened by its wide path with CreateFileW and
// read as bytes; the reader applies the text-mode rules to them.
#include <windows.h>

#include "platform/text_file.h"

namespace Platform {

TextFile::TextFile(LevelFilePath path) : handle_(INVALID_HANDLE_VALUE) {
  // Others may go on reading and writing the file while it is imported. A
  // directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it
  // fails here like a missing file.
  handle_ = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // Only a disk file is read. A device (NUL, CON, a serial port) or a pipe
  // opens too, but reading it could wait for ever or never end; it counts as
  // a file that cannot be opened. Opening a pipe's client end does not wait:
  // it fails at once when no instance of the pipe is free.
  if (handle_ != INVALID_HANDLE_VALUE && ::GetFileType(handle_) != FILE_TYPE_DISK) {
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

TextFile::~TextFile() {
  if (IsOpen()) ::CloseHandle(handle_);
}

bool TextFile::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

bool TextFile::ReadAll(TextBuffer& bytes) {
  std::size_t capacity = std::size_t{64} * 1024;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(handle_, &size) && size.QuadPart > 0) {
    // One byte more than the size lets the read that finds the end succeed
    // without growing the buffer.
    capacity = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  bytes.Reserve(capacity);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.capacity()) bytes.Reserve(bytes.capacity() * 2);
    // ReadFile takes at most a DWORD's worth of bytes at a time.
    constexpr std::size_t kMaxChunk = 1u << 30;
    const std::size_t room = bytes.capacity() - filled;
    const auto request = static_cast<DWORD>(room < kMaxChunk ? room : kMaxChunk);
    DWORD got = 0;
    if (!::ReadFile(handle_, bytes.data() + filled, request, &got, nullptr)) return false;
    if (got == 0) break;
    filled += got;
    bytes.Resize(filled);
  }
  return true;
}

}  // namespace Platform
