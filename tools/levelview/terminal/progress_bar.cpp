#include "tools/levelview/terminal/progress_bar.h"

#include <cstdio>
#include <utility>

#include "tools/levelview/terminal/display_width.h"
#include "tools/levelview/terminal/terminal_width.h"

namespace Levelview {
namespace {

constexpr auto kFirstDrawDelay = std::chrono::milliseconds(200);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kMostBarCells = 40;

// The label with control characters shown as '?'.
std::string Printable(std::string label) {
  for (char& c : label) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return label;
}

// The end of `text` that fits in `cells`, with "..." before it when cut.
std::string FitEnd(const std::string& text, std::size_t cells) {
  if (DisplayWidth(text) <= cells) return text;
  if (cells <= 3) return std::string(cells, '.');
  std::size_t start = 0;
  while (start < text.size() && DisplayWidth(std::string_view(text).substr(start)) > cells - 3) {
    ++start;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  }
  return "..." + text.substr(start);
}

}  // namespace

ProgressBar::ProgressBar(bool active, std::string label, ErrorStream& stream)
    : active_(active), label_(Printable(std::move(label))), stream_(stream) {
  if (active_) WatchTerminalWidth();
}

ProgressBar::~ProgressBar() { End(); }

bool ProgressBar::StderrIsTerminal() { return Levelview::StderrIsTerminal(); }

std::string ProgressBar::Line(const std::string& label, int permille, int columns) {
  const int clamped = permille < 0 ? 0 : (permille > 1000 ? 1000 : permille);
  char percent[8];
  std::snprintf(percent, sizeof percent, " %3d%%", clamped / 10);
  // "LABEL [####----] 42%": the bar takes what the label leaves, between 10
  // and kMostBarCells cells; the label keeps at least 8 cells or goes.
  const int room = columns - 1 - 5;  // the last column stays empty; " 100%"
  if (room < 12) return room >= 0 ? std::string(percent + 1) : std::string();
  int barCells = std::min(kMostBarCells, room - 2);
  int labelCells = room - 2 - barCells - 1;
  const auto labelWidth = static_cast<int>(DisplayWidth(label));
  if (labelCells < labelWidth) {
    // Give the label more room, down to a bar of 10 cells.
    const int wanted = std::min(labelWidth, room - 2 - 10 - 1);
    if (wanted > labelCells) {
      barCells -= wanted - labelCells;
      labelCells = wanted;
    }
  }
  if (labelCells > labelWidth) {
    labelCells = labelWidth;
  }
  std::string line;
  if (labelCells >= 8 || (labelCells > 0 && labelCells == labelWidth)) {
    line = FitEnd(label, static_cast<std::size_t>(labelCells)) + " ";
  }
  const int filled = clamped * barCells / 1000;
  line += '[';
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(barCells - filled), '-');
  line += ']';
  line += percent;
  return line;
}

std::string ProgressBar::CopiedLine(const std::string& label, std::uint64_t bytes, int columns) {
  char copied[40];
  std::snprintf(copied, sizeof copied, "%llu.%llu MB copied", static_cast<unsigned long long>(bytes / 1000000),
                static_cast<unsigned long long>(bytes / 100000 % 10));
  std::string tail = copied;
  const int room = columns - 1 - static_cast<int>(tail.size());
  if (room < 0) return {};
  // The label keeps at least 8 cells with its ": ", or goes.
  if (room < 10) return tail;
  return FitEnd(label, static_cast<std::size_t>(room - 2)) + ": " + tail;
}

void ProgressBar::ShowCopied(std::uint64_t bytes) {
  if (!active_ || ended_) return;
  const Clock::time_point now = Clock::now();
  if (!copying_) {
    copying_ = true;
    started_ = now;
  }
  const bool shown = stream_.StatusShown();
  if (now - started_ < kFirstDrawDelay || (shown && now - lastDrawn_ < kRedrawInterval)) return;
  lastDrawn_ = now;
  columns_ = TerminalColumns(columns_);
  stream_.DrawStatus(CopiedLine(label_, bytes, columns_));
}

void ProgressBar::Begin(std::int32_t total) {
  total_ = total;
  shownPermille_ = -1;
  started_ = Clock::now();
}

void ProgressBar::Update(std::int32_t position) {
  if (!active_ || ended_ || total_ <= 0) return;
  const auto permille = static_cast<int>(static_cast<std::int64_t>(position) * 1000 / total_);
  // Reading the clock only when the bar could change keeps the per-line cost
  // to one division.
  // A warning printed from either thread erases the bar; it is drawn again
  // here.
  const bool shown = stream_.StatusShown();
  if (permille == shownPermille_ && shown && !TerminalWidthChanged()) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < kFirstDrawDelay || (shown && now - lastDrawn_ < kRedrawInterval)) return;
  lastDrawn_ = now;
  Draw(permille);
}

void ProgressBar::End() {
  if (active_ && !ended_) stream_.EraseStatus();
  ended_ = true;
}

void ProgressBar::Draw(int permille) {
  columns_ = TerminalColumns(columns_);
  shownPermille_ = permille;
  stream_.DrawStatus(Line(label_, permille, columns_));
}

}  // namespace Levelview
