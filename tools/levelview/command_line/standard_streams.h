// Standard input, output and error as levelview uses them, for as long as
// the object lives: bytes in and out as they are. On POSIX systems they
// are that already; on Windows the C runtime's text mode (CR LF for LF,
// Ctrl-Z as the end) is turned off, and a console shows the UTF-8 output
// and the progress bar's escape sequences, its settings restored after.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_STANDARD_STREAMS_H
#define TOLVAREN_TOOLS_LEVELVIEW_COMMAND_LINE_STANDARD_STREAMS_H

namespace Levelview {

class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();  // NOLINT(performance-trivially-destructible): restores the console on Windows
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

 private:
#if defined(_WIN32)
  unsigned outputCodePage_ = 0;  // the console's, to restore; 0: none
  unsigned long errorMode_ = 0;  // standard error's console mode, to restore
  bool errorModeChanged_ = false;
#endif
};

}  // namespace Levelview

#endif
