/*
 * Serializes writes to one output between threads: each write erases or replaces the status line
 * under one mutex, and statusShown_ records whether one is there. WarningPrinter counts a file's
 * warnings from BeginFile to EndFile and writes through the stream.
 */
#include "tools/levelview/terminal/error_stream.h"

namespace Levelview {

void ErrorStream::WriteLine(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  EraseStatusLocked();
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void ErrorStream::DrawStatus(std::string_view status) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Back to the start of the line and clear it first, so a narrower
  // terminal never keeps a piece of a longer line.
  std::fputs("\r\x1b[K", file_);
  std::fwrite(status.data(), 1, status.size(), file_);
  std::fflush(file_);
  statusShown_.store(true, std::memory_order_relaxed);
}

void ErrorStream::EraseStatus() {
  const std::lock_guard<std::mutex> lock(mutex_);
  EraseStatusLocked();
}

void ErrorStream::EraseStatusLocked() {
  // With no status line shown, no escape codes are written.
  if (!statusShown_.load(std::memory_order_relaxed)) return;
  std::fputs("\r\x1b[K", file_);
  std::fflush(file_);
  statusShown_.store(false, std::memory_order_relaxed);
}

void WarningPrinter::BeginFile(std::string path) {
  path_ = std::move(path);
  count_ = 0;
}

void WarningPrinter::EndFile() {
  const std::size_t count = count_.exchange(0);
  if (count <= kShownPerFile) return;
  // With 53 counted, 3 were not shown.
  stream_.WriteLine(path_ + ": warning: " + std::to_string(count - kShownPerFile) + " more warnings not shown");
}

void WarningPrinter::Print(const WarningRecord& warning) {
  // fetch_add returns the count before this warning, so 0 to 49 are printed and the 51st warning
  // is the first left out.
  if (count_.fetch_add(1, std::memory_order_relaxed) >= kShownPerFile) return;
  if (warning.line > 0) {
    stream_.WriteLine(path_ + ":" + std::to_string(warning.line) + ": warning: " + warning.message);
  } else {
    stream_.WriteLine(path_ + ": warning: " + warning.message);
  }
}

}  // namespace Levelview
