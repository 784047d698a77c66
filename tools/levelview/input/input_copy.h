// Standard input, pipes, FIFOs and process substitutions can be read only
// once, but a host hands the plug-in a path that it opens itself after the
// tag check has read the first line. Such input is copied to a private
// temporary file first: one without a name in any folder, so it disappears
// with levelview however levelview ends, Ctrl-C included.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_INPUT_COPY_H
#define TOLVAREN_TOOLS_LEVELVIEW_INPUT_COPY_H

#include <string>

#include "tools/levelview/terminal/interrupt_watch.h"

namespace Levelview {

class InputCopy {
 public:
  InputCopy() = default;
  ~InputCopy();
  InputCopy(const InputCopy&) = delete;
  InputCopy& operator=(const InputCopy&) = delete;

  // Whether `path` ("-" is standard input) must be copied: anything that
  // exists and is neither a regular file nor a folder.
  static bool Needed(const std::string& path);

  // Copies all of `path` ("-": standard input) to the temporary file. A
  // Ctrl-C stops the copy (false, `error` says so). False with the reason in
  // `error` when it cannot be read or written.
  bool Copy(const std::string& path, const InterruptWatch& interrupt, std::string& error);

  // A path by which the copy can be opened (in /proc/self/fd).
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace Levelview

#endif
