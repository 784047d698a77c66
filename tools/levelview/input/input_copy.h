// Standard input, pipes, FIFOs and process substitutions can be read only
// once, but a host hands the plug-in a path that it opens itself after the
// tag check has read the first line. Such input is copied to a private
// temporary file first. On POSIX systems it has no name in any folder, so
// it disappears with levelview however levelview ends, Ctrl-C included; on
// Windows, where the plug-in must open it by a name, it is a file in the
// user's temporary folder that levelview deletes when done with it.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_INPUT_COPY_H
#define TOLVAREN_TOOLS_LEVELVIEW_INPUT_COPY_H

#include <functional>
#include <string>

#include "tools/levelview/terminal/interrupt_watch.h"
#include "tools/levelview/terminal/progress_bar.h"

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

  // Why `path` ("-": standard input) is not read at all: it is a device, a
  // socket or anything else that is neither a regular file, a folder nor a
  // pipe (a FIFO), and may never end. Empty when it may be read.
  static std::string Refusal(const std::string& path);

  // Says whether the first line (the bytes before the first line feed, at
  // most 64 KiB, without a carriage return before the feed) may be imported;
  // when not, it puts the reason into its second argument.
  using FirstLineCheck = std::function<bool(const std::string&, std::string&)>;

  // Copies all of `path` ("-": standard input) to the temporary file, with
  // the bytes copied on `progress`. The first line is checked before the
  // rest is read: a line that `check` refuses stops the copy (false, with
  // the reason in `error`). A Ctrl-C stops the copy (false, `error` says
  // so). False with the reason in `error` when it cannot be read or written.
  bool Copy(const std::string& path, const InterruptWatch& interrupt, const FirstLineCheck& check,
            ProgressBar& progress, std::string& error);

  // A path by which the copy can be opened (in /proc/self/fd on POSIX
  // systems).
  const std::string& Path() const { return path_; }

 private:
  // Runs `check` on the first line read, its carriage return removed.
  static bool CheckFirstLine(std::string& line, const FirstLineCheck& check, std::string& error);

#if defined(_WIN32)
  void* handle_ = nullptr;  // the copy, open for writing; null: none
  std::wstring widePath_;
#else
  int fd_ = -1;
#endif
  std::string path_;
};

}  // namespace Levelview

#endif
