// The raw lines of a level file, read alongside the import so that levelview
// can look at the bytes behind what the plug-in delivered. The lines are cut
// as the plug-in cuts them (at LF, a CR just before the LF dropped, the text
// ended by the first Ctrl-Z or NUL), read forward only, in blocks: memory
// stays bounded whatever the file's size. Line ends are found ahead, many
// lines at a time with vector instructions, so that asking for the next
// line costs little more than a look-up.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_RAW_LINES_H
#define TOLVAREN_TOOLS_LEVELVIEW_RAW_LINES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Levelview {

class RawLines {
 public:
  // The bytes of a line that are kept: more than any record's fields span.
  static constexpr std::size_t kKept = 128;

  // The vector instructions that find line ends: the widest the processor
  // runs (AVX2 or SSE2), or SSE2 only, for tests of that way.
  enum class Vectors { kWidest, kSse2 };

  // Opens the file at `path`; a file that cannot be opened has no lines.
  explicit RawLines(const std::string& path, Vectors vectors = Vectors::kWidest);
  ~RawLines();
  RawLines(const RawLines&) = delete;
  RawLines& operator=(const RawLines&) = delete;

  // The first kKept bytes of line `number` (counted from 1), without its
  // line end; empty past the end. Numbers must not decrease. Valid until
  // the next call.
  std::string_view Line(std::int32_t number);
  // Numbers of the lines passed so far that hold a CR not followed by LF;
  // the caller takes them out.
  std::vector<std::int32_t>& LinesWithLoneCarriageReturns() { return loneCr_; }

  // What lies after the text that the plug-in reads, once the lines have
  // been walked to the end (FinishLines does that).
  struct Cut {
    char byte = 0;                   // 0x1A or 0 (NUL); meaningful when bytesAfter > 0
    std::int32_t line = 0;           // the line the cut is in (counted from 1)
    bool atLineStart = false;        // nothing of that line is read
    std::uint64_t bytesAfter = 0;    // bytes after the cutting byte
    std::uint64_t bytesNotRead = 0;  // the cutting byte and all after it
    std::int32_t linesNotRead = 0;   // whole or partial lines after the cut
  };
  // Walks the remaining lines and the bytes after the cut.
  Cut FinishLines();

 private:
  // Line for calls that skip lines or come after the end.
  std::string_view LineTheLongWay(std::int32_t number);
  // Makes the next line current where ScanAhead found its LF; false where
  // it stopped (then the general way takes the line).
  bool NextScannedLine();
  // Makes the next line current, one whose LF ScanAhead found and that is
  // not taken yet, and returns it.
  std::string_view TakeScannedLine();
  // Finds the LFs of the buffered lines from begin_ on, up to
  // kLineFeedsAhead of them, 64 bytes at a time; it stops before 64 bytes
  // that hold a CR not followed by LF, or whose next byte is not buffered.
  // False when it found none.
  bool ScanAhead();
  // Makes the next line current, for the lines ScanAhead leaves: lines that
  // reach past the buffer, hold a CR that no LF follows, or end the text
  // without LF, and the lines near them; false at the end of the text. It
  // runs only when no LF found ahead is left, since it may move the buffer.
  bool NextLineTheGeneralWay();
  // Reads more of the file behind what is buffered; false at its end.
  bool Fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  bool avx2_;                // ScanAhead uses AVX2
  std::size_t begin_ = 0;    // first byte not yet taken
  std::size_t end_ = 0;      // end of the buffered text (never past the cut)
  std::size_t readEnd_ = 0;  // end of the bytes read into the buffer
  bool fileEnded_ = false;
  bool cutFound_ = false;
  char cutByte_ = 0;
  std::size_t cutInBuffer_ = 0;  // position of the cut in the buffer, once found
  // The positions in the buffer of the LFs ScanAhead found, up to
  // lineFeedsEnd_; the next line ends at *nextLineFeed_ unless that is
  // lineFeedsEnd_.
  static constexpr std::size_t kLineFeedsAhead = 1024;
  std::vector<std::uint32_t> lineFeeds_;
  const std::uint32_t* nextLineFeed_;
  const std::uint32_t* lineFeedsEnd_;
  std::int32_t number_ = 0;  // the current line's number
  std::string current_;      // the kept bytes of a line longer than the buffer
  std::string_view view_;    // the current line's kept bytes
  bool pastEnd_ = false;
  std::vector<std::int32_t> loneCr_;
};

}  // namespace Levelview

#endif
