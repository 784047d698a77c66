// The raw lines of a level file, read alongside the import so that levelview
// can look at the bytes behind what the plug-in delivered. The lines are cut
// as the plug-in cuts them (at LF, a CR just before the LF dropped, the text
// ended by the first Ctrl-Z or NUL), read forward only, in blocks: memory
// stays bounded whatever the file's size.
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

  // Opens the file at `path`; a file that cannot be opened has no lines.
  explicit RawLines(const std::string& path);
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

  // A job record (code 10) or a note record (code 13) passed so far: what
  // the file says about the survey (job, operator, instrument, procedure).
  // The plug-in gives a job's name only inside the run names and a note
  // not at all, so levelview reads them here.
  struct Note {
    std::int32_t line = 0;
    bool job = false;  // a job record, else a note
    std::string text;  // the record's bytes after its code and mode (columns 5 on), in the file's code page
  };
  // The most notes kept per file: the report shows them on its first page.
  static constexpr std::size_t kMostNotes = 100;
  // The notes passed so far, the first kMostNotes of them, and how many
  // more were passed.
  const std::vector<Note>& NotesPassed() const { return notes_; }
  std::size_t NotesLeftOut() const { return notesLeftOut_; }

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
  // Makes the next line current; false at the end of the text.
  bool NextLine();
  // Reads more of the file behind what is buffered; false at its end.
  bool Fill();
  // Keeps the current line, a job or note record, in notes_.
  void KeepNote();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // first byte not yet taken
  std::size_t end_ = 0;      // end of the buffered text (never past the cut)
  std::size_t readEnd_ = 0;  // end of the bytes read into the buffer
  bool fileEnded_ = false;
  bool cutFound_ = false;
  char cutByte_ = 0;
  std::size_t cutInBuffer_ = 0;  // position of the cut in the buffer, once found
  std::int32_t number_ = 0;      // the current line's number
  std::string current_;          // the kept bytes of a line longer than the buffer
  std::string_view view_;        // the current line's kept bytes
  bool pastEnd_ = false;
  std::vector<std::int32_t> loneCr_;
  std::vector<Note> notes_;
  std::size_t notesLeftOut_ = 0;
};

}  // namespace Levelview

#endif
