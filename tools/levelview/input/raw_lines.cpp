#include "tools/levelview/input/raw_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/levelview/input/read_descriptor.h"

namespace Levelview {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

// Reads into `out`; 0 at the end of the file or on an error.
std::size_t ReadSome(int fd, char* out, std::size_t room) {
  for (;;) {
    const long count = ReadDescriptor(fd, out, room);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return 0;
  }
}

}  // namespace

RawLines::RawLines(const std::string& path) : buffer_(kBlock) {
  fd_ = OpenForReading(path, true);
  if (fd_ < 0) fileEnded_ = true;
}

RawLines::~RawLines() {
  if (fd_ >= 0) CloseDescriptor(fd_);
}

bool RawLines::Fill() {
  if (cutFound_ || fileEnded_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) return false;
  const std::size_t count = ReadSome(fd_, buffer_.data() + end_, buffer_.size() - end_);
  if (count == 0) {
    fileEnded_ = true;
    return false;
  }
  // The first Ctrl-Z or NUL ends the text the plug-in reads.
  const char* fresh = buffer_.data() + end_;
  const void* ctrlZ = std::memchr(fresh, 0x1A, count);
  const void* nul = std::memchr(fresh, 0, count);
  const char* cut = nullptr;
  if (ctrlZ != nullptr && (nul == nullptr || ctrlZ < nul)) {
    cut = static_cast<const char*>(ctrlZ);
  } else if (nul != nullptr) {
    cut = static_cast<const char*>(nul);
  }
  readEnd_ = end_ + count;
  if (cut != nullptr) {
    cutFound_ = true;
    cutByte_ = *cut;
    cutInBuffer_ = static_cast<std::size_t>(cut - buffer_.data());
    end_ = cutInBuffer_;
  } else {
    end_ = readEnd_;
  }
  return true;
}

bool RawLines::NextLine() {
  current_.clear();
  bool longLine = false;
  bool loneCr = false;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (lf == nullptr && Fill()) continue;
    if (lf == nullptr && end_ - begin_ == buffer_.size()) {
      // A line longer than the buffer: keep its start, look for lone CRs
      // in the rest, and keep the last byte, which may be a CR before LF.
      const std::size_t taken = end_ - begin_ - 1;
      if (!longLine) current_.assign(start, std::min(kKept, taken));
      longLine = true;
      loneCr = loneCr || std::memchr(start, '\r', taken) != nullptr;
      begin_ += taken;
      continue;
    }
    std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - start) : end_ - begin_;
    if (lf == nullptr && length == 0 && !longLine) {
      view_ = {};
      return false;
    }
    begin_ += length + (lf != nullptr ? 1 : 0);
    if (lf != nullptr && length > 0 && start[length - 1] == '\r') --length;
    loneCr = loneCr || std::memchr(start, '\r', length) != nullptr;
    if (!longLine) {
      view_ = std::string_view(start, std::min(kKept, length));
    } else {
      if (current_.size() < kKept) current_.append(start, std::min(kKept - current_.size(), length));
      view_ = current_;
    }
    ++number_;
    if (loneCr) loneCr_.push_back(number_);
    if (view_.size() >= 2 && view_[0] == '1' && (view_[1] == '0' || view_[1] == '3')) KeepNote();
    return true;
  }
}

void RawLines::KeepNote() {
  if (notes_.size() == kMostNotes) {
    ++notesLeftOut_;
    return;
  }
  constexpr std::size_t kTextStart = 4;
  Note& note = notes_.emplace_back();
  note.line = number_;
  note.job = view_[1] == '0';
  if (view_.size() > kTextStart) note.text.assign(view_.substr(kTextStart));
}

std::string_view RawLines::Line(std::int32_t number) {
  while (!pastEnd_ && number_ < number) {
    if (!NextLine()) pastEnd_ = true;
  }
  return number_ == number ? view_ : std::string_view();
}

RawLines::Cut RawLines::FinishLines() {
  Cut result;
  while (!pastEnd_) pastEnd_ = !NextLine();
  if (!cutFound_) return result;
  // The cut line: the one the text ends in, or the next when the text
  // ended with a line feed.
  const bool atLineStart = cutInBuffer_ == 0 || buffer_[cutInBuffer_ - 1] == '\n';
  result.byte = cutByte_;
  result.line = atLineStart ? number_ + 1 : number_;
  result.atLineStart = atLineStart;
  // Count the bytes and line feeds from the cut to the end of the file.
  std::uint64_t bytes = 0;
  std::uint64_t lineFeeds = 0;
  char last = '\n';
  auto count = [&](const char* data, std::size_t size) {
    if (size == 0) return;
    bytes += size;
    const char* end = data + size;
    for (const char* at = data;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
      ++lineFeeds;
    }
    last = data[size - 1];
  };
  count(buffer_.data() + cutInBuffer_, readEnd_ - cutInBuffer_);
  while (fd_ >= 0) {
    const std::size_t got = ReadSome(fd_, buffer_.data(), buffer_.size());
    if (got == 0) break;
    count(buffer_.data(), got);
  }
  result.bytesNotRead = bytes;
  result.bytesAfter = bytes - 1;
  // Lines of the whole file, less the lines of the text.
  const std::uint64_t partial = last != '\n' ? 1 : 0;
  result.linesNotRead = static_cast<std::int32_t>(lineFeeds + partial - (atLineStart ? 0 : 1));
  return result;
}

}  // namespace Levelview
