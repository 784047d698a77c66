// A one-line progress bar on stderr for long imports, driven by the
// plug-in's BeginImport and SetProgress. Drawn only when stderr is a
// terminal, first after a short delay so that quick imports show nothing,
// and erased when the import ends.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_PROGRESS_BAR_H
#define TOLVAREN_TOOLS_LEVELVIEW_PROGRESS_BAR_H

#include <chrono>
#include <cstdint>
#include <string>

namespace Levelview {

class ProgressBar {
 public:
  // `label` names the file; an inactive bar never writes anything.
  ProgressBar(bool active, std::string label);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Begin(std::int32_t total);
  void Update(std::int32_t position);
  // Erases the bar if it was drawn.
  void End();

  // True when stderr is a terminal.
  static bool StderrIsTerminal();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(int permille);

  bool active_;
  std::string label_;
  std::int32_t total_ = 0;
  int shownPermille_ = -1;
  bool drawn_ = false;
  Clock::time_point started_;
  Clock::time_point lastDrawn_;
};

}  // namespace Levelview

#endif
