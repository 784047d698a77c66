// What an import must report for a file's bytes, worked out independently of
// the reader: the text that text-mode reading and the NUL cut leave, and the
// progress value of each of its lines.
#ifndef TOLVAREN_FUZZ_EXPECTED_FRAMING_H
#define TOLVAREN_FUZZ_EXPECTED_FRAMING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ExpectedFraming {
 public:
  // Reads `bytes` byte by byte: the first 0x1A ends the data, a CR directly
  // before an LF is dropped, every other byte stays; then the text ends at
  // its first NUL.
  explicit ExpectedFraming(std::string_view bytes);

  // The length BeginImport must report.
  std::int32_t Length() const;
  // Whether another line follows the ones taken so far.
  bool HasMoreLines() const { return next_ < text_.size(); }
  // Takes the next line and returns the progress SetProgress must report
  // for it: the lengths of the lines that ended in an LF so far.
  std::int32_t TakeLine();
  // The number of lines taken so far, as a line number the sink receives.
  std::int32_t LineNumber() const;

 private:
  std::string text_;
  std::size_t next_ = 0;
  std::size_t progress_ = 0;
  std::size_t linesTaken_ = 0;
};

// A size or count as the sink receives it: held at INT32_MAX.
std::int32_t Saturated(std::size_t value);

#endif
