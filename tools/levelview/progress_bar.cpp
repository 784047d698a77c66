#include "tools/levelview/progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace Levelview {
namespace {

constexpr auto kFirstDrawDelay = std::chrono::milliseconds(200);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarCells = 30;
constexpr std::size_t kLabelWidth = 32;

// The label with control characters shown as '?' and cut to a fixed width
// on a character boundary, keeping its end, where the file name is.
std::string FitLabel(std::string label) {
  for (char& c : label) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (label.size() <= kLabelWidth) return label;
  std::size_t start = label.size() - (kLabelWidth - 3);
  while (start < label.size() && (static_cast<unsigned char>(label[start]) & 0xC0) == 0x80) ++start;
  return "..." + label.substr(start);
}

}  // namespace

ProgressBar::ProgressBar(bool active, std::string label) : active_(active), label_(FitLabel(std::move(label))) {}

ProgressBar::~ProgressBar() { End(); }

bool ProgressBar::StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::Begin(std::int32_t total) {
  total_ = total;
  shownPermille_ = -1;
  started_ = Clock::now();
}

void ProgressBar::Update(std::int32_t position) {
  if (!active_ || total_ <= 0) return;
  const auto permille = static_cast<int>(static_cast<std::int64_t>(position) * 1000 / total_);
  // Reading the clock only when the bar could change keeps the per-line cost
  // to one division.
  if (permille == shownPermille_) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < kFirstDrawDelay || (drawn_ && now - lastDrawn_ < kRedrawInterval)) return;
  lastDrawn_ = now;
  Draw(permille);
}

void ProgressBar::End() {
  if (!drawn_) return;
  // Back to the start of the line, and clear it.
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

void ProgressBar::Draw(int permille) {
  shownPermille_ = permille;
  const int clamped = permille < 0 ? 0 : (permille > 1000 ? 1000 : permille);
  const int filled = clamped * kBarCells / 1000;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarCells - filled), '-');
  std::fprintf(stderr, "\rlevelview: importing %s [%s] %3d%%", label_.c_str(), bar.c_str(), clamped / 10);
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace Levelview
