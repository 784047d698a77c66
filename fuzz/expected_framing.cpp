/*
 * Builds the whole expected text in the constructor, after which TakeLine walks it by moving next_
 * past one line feed at a time.
 */
#include "fuzz/expected_framing.h"

#include <limits>

ExpectedFraming::ExpectedFraming(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1A') break;
    // In "\r\r\n" the first CR stays, as the byte after it is not an LF.
    const bool crBeforeLf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (!crBeforeLf) text_ += c;
  }
  const std::size_t nul = text_.find('\0');
  if (nul != std::string::npos) text_.resize(nul);
}

std::int32_t ExpectedFraming::Length() const { return Saturated(text_.size()); }

std::int32_t ExpectedFraming::TakeLine() {
  const std::size_t lf = text_.find('\n', next_);
  // An unterminated last line adds no progress: "ab\ncd" gives 2 for both lines.
  if (lf == std::string::npos) {
    next_ = text_.size();
  } else {
    progress_ += lf - next_;
    next_ = lf + 1;
  }
  ++linesTaken_;
  return Saturated(progress_);
}

std::int32_t ExpectedFraming::LineNumber() const { return Saturated(linesTaken_); }

std::int32_t Saturated(std::size_t value) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value < kMax ? value : kMax);
}
