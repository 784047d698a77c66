// A one-line progress bar on stderr for long jobs, driven by the plug-in's
// BeginImport and SetProgress; the output is written while the import runs,
// so the bar covers the whole job. Drawn only when stderr is a terminal,
// first after a short delay so that quick jobs show nothing, fitted to the
// terminal's width (terminal_width.h) and erased when done.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_PROGRESS_BAR_H
#define TOLVAREN_TOOLS_LEVELVIEW_PROGRESS_BAR_H

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/levelview/terminal/error_stream.h"

namespace Levelview {

class ProgressBar {
 public:
  // `label` names the file; the bar is drawn on `stream`'s status line. An
  // inactive bar never writes anything.
  ProgressBar(bool active, std::string label, ErrorStream& stream);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Begin(std::int32_t total);
  void Update(std::int32_t position);
  // Erases the bar for good.
  void End();

  // While input that can be read only once is copied, before its import
  // begins: the bytes copied so far, whose total is not known.
  void ShowCopied(std::uint64_t bytes);

  // True when stderr is a terminal.
  static bool StderrIsTerminal();

  // The bar's line for a terminal `columns` wide: never more than
  // columns - 1 cells, so that the terminal does not wrap it. Empty when
  // the terminal is too narrow for anything useful.
  static std::string Line(const std::string& label, int permille, int columns);

  // The line for ShowCopied: "LABEL: 12.3 MB copied", within columns - 1
  // cells, the label cut first.
  static std::string CopiedLine(const std::string& label, std::uint64_t bytes, int columns);

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(int permille);

  bool active_;
  std::string label_;
  ErrorStream& stream_;
  std::int32_t total_ = 0;
  int shownPermille_ = -1;
  int columns_ = 0;
  bool ended_ = false;
  bool copying_ = false;  // ShowCopied has begun
  Clock::time_point started_;
  Clock::time_point lastDrawn_;
};

}  // namespace Levelview

#endif
