#ifndef TOLVAREN_PLATFORM_TEXT_FILE_H
#define TOLVAREN_PLATFORM_TEXT_FILE_H

#include "platform/text_buffer.h"
#include "plugin/tolvaren.h"

namespace Platform {

// A level file opened for reading; other processes may read and write it
// meanwhile. The file stays open until the object is destroyed.
class TextFile {
 public:
  // Opens the file at the NUL-terminated UTF-16 path without waiting. A path
  // that cannot be converted or opened, or that names anything but a regular
  // file (a directory, FIFO, socket or device; on Windows anything but a
  // disk file), leaves the object closed.
  explicit TextFile(LevelFilePath path);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const;

  // Reads all bytes of the file, as they are, into `bytes`; text mode is
  // applied by whoever reads them (see text_mode.h). Returns false when
  // reading fails before the end of the file.
  bool ReadAll(TextBuffer& bytes);

 private:
#if defined(_WIN32)
  void* handle_;
#else
  int fd_;
#endif
};

}  // namespace Platform

#endif
